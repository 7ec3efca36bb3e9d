#pragma once
// Module names of file-format plug-ins. The profile ("Settings"/"Import") and a file object's module name
// carry the name the maker's programs use: upper case, without ".DLL". On this platform that name stands
// for the module file in the plug-in folder whose name, without regard to case and with the "lib" prefix
// and ".so" suffix taken off, equals it ("SWEEPORA" <-> "libsweepora.so").
#include <QString>

namespace parsova {

// A library name as a module name: upper case with every ".DLL" removed; a null name gives "".
QString moduleNameOf(const char* libraryName);

// The module name of a plug-in module file ("libSweepora.so" -> "SWEEPORA"); the file's folder is ignored.
QString moduleNameOfFile(const QString& moduleFile);

} // namespace parsova
