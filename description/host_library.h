// Which driver library the settings library runs in.  In the interface
// library an Action on item 1018 (wdmBuiltInFunc) is raised through
// UiRaiseAction; the graphics and constraint libraries store its value in
// the item like any other Action.  Each library sets its kind when it is
// loaded; the default is the interface.
#pragma once

enum DscHostLibrary : int {
    kDscHostInterface = 0,
    kDscHostGraphics = 1,
    kDscHostConstraint = 2,
};
void DscSetHostLibrary(DscHostLibrary host);
DscHostLibrary DscGetHostLibrary();
// 1 when the calling library is the interface.
inline bool DscIsInterfaceHost() {
    return DscGetHostLibrary() == kDscHostInterface;
}
