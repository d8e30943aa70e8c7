#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>

class QWidget;

namespace zelvor {

// Tells when the display reports a top-level window destroyed, as another program may do to it: the
// toolkit takes no notice of that and would go on with no window at all.
class DestroyedWindowWatch : public QAbstractNativeEventFilter {
public:
    // `onDestroyed` runs from the event loop, soon after the display has reported it.
    DestroyedWindowWatch(const QWidget& window, std::function<void()> onDestroyed);
    ~DestroyedWindowWatch() override;
    DestroyedWindowWatch(const DestroyedWindowWatch&) = delete;
    DestroyedWindowWatch& operator=(const DestroyedWindowWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    const QWidget& m_window;
    std::function<void()> m_onDestroyed;
};

} // namespace zelvor
