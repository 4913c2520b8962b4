#include "platform/media/ui/CHIView.h"

#include "platform/foundation/services/ViewClasses.h"

#include <new>

namespace {

template <typename T>
OSStatus MakeWrapper(ViewObjectRef view, void** out)
{
    T* object = new (std::nothrow) T(reinterpret_cast<ControlRef>(view));
    *out = static_cast<CHIObject*>(object);
    return object != nullptr ? noErr : memFullErr;
}

} // namespace

void RegisterFrameworkViewClasses()
{
    struct Entry {
        const char* classID;
        ViewClassFactory factory;
    };
    const Entry entries[] = {
        {"com.apple.hiview", MakeWrapper<CHIView>},
        {"com.apple.HIUserPane", MakeWrapper<CHIView>},
        {"com.apple.hitoolbox.view.cdefadapter", MakeWrapper<CHIView>},
    };
    for (const Entry& entry : entries) {
        CString classID(entry.classID);
        RegisterViewClass(nullptr, classID.GetCFString(), entry.factory);
    }
}
