#pragma once
// The program's scan file: the settings part written by the data model, then the peak block and the
// A-scan block appended, their offsets kept in the header's slots 30 and 29 (0 = block absent).
#include "platform/WinTypes.h"

#include <QByteArray>
#include <QString>
#include <functional>

class UTFn1;
class UTFn4;

namespace scanfile {

constexpr int kPeakSlot = 30;
constexpr int kAscanSlot = 29;

// Writes the settings part, the blocks and their slots through one descriptor into a new file beside
// path, syncs it, renames it over path and syncs the folder; on any failure before the rename the file
// at path is left as it was and the new file is removed. A block is written only when its store is not
// empty.
BOOL save(const QString& path, const QByteArray& settings, const UTFn4& peaks, UTFn1& ascans);

// The steps of a save that make it durable, in the order they are taken.
enum class SaveStep { SyncFile, Rename, SyncFolder };
// Installs a function called just before each step (none: the default); tests observe the order with it.
void setSaveStepHook(std::function<void(SaveStep)> hook);

// Reads the blocks that the slots of the file at path name into peaks and ascans. Null on success, else
// one of the load error texts; on an error both stores are emptied.
const char* loadBlocks(const QString& path, UTFn4& peaks, UTFn1& ascans);

} // namespace scanfile
