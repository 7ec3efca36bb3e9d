// The plug-in module's entry point: the host loads the module by name and owns what this hands out.
#include "CSweeporaObject.h"

extern "C" CFileObject* CreateFileObj() {
    return new CSweeporaObject;
}
