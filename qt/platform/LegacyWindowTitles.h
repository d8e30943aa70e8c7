#pragma once

#include <QObject>

namespace zelvor {

// Window managers that read only the older title property, WM_NAME, find every window's title there as
// UTF-8 text marked as such, whatever the desktop's locale. The toolkit writes that property in the
// locale's own encoding from text that is UTF-8 all the same, so under a locale of another encoding
// (zh_CN.GB18030) such a window manager showed garbage. On an X display, each title is written again
// after the toolkit has written it: when a window is shown and when its title changes.
class LegacyWindowTitles : public QObject {
public:
    // Watches every window of the application from now on; does nothing where the display is not X.
    static void watchAll();

protected:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zelvor
