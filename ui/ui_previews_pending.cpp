// Stand-in for the option-image preview: draws nothing.

#include "ui/ui_previews_pending.h"

void UiPaintOptionPreview(SettingContext*, PageRecord*, ControlRecord*, HDC, const RECT*) {}
