#pragma once

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace zelvor {

// The messages of the three situations that end the program with a run-time error.
namespace FatalMessage {
inline constexpr std::string_view unreadableWindowData = "载入窗口模板数据段出错!";
inline constexpr std::string_view startupWindowFailed = "载入启动窗口失败";
inline constexpr std::string_view remainderByZero = "不能求余数于零";
} // namespace FatalMessage

// The text of the error box, with CR LF line breaks:
// "运行时出错!", two line breaks, "错误信息：", the message, one line break.
constexpr std::string fatalErrorText(std::string_view message)
{
    std::string text = "运行时出错!\r\n\r\n错误信息：";
    text += message;
    text += "\r\n";
    return text;
}

// Shows the error through the installed reporter, then ends the process with status -1 (255 to the
// shell) without running the end-of-program hook.
[[noreturn]] void fatalRuntimeError(std::string_view message);

// Ends the program as a fatal run-time error does when something the code relies on is not there: the
// message says what was assumed and in which file and line.
[[noreturn]] void brokenAssumption(std::string_view assumption, std::source_location where);

// Checks what the code is about to rely on (a sprite that must exist, the canvas the window handed
// over): rather than crash on what is not there, the program ends through the fatal error path.
inline void assume(bool holds, std::string_view assumption,
                   std::source_location where = std::source_location::current())
{
    if (!holds) [[unlikely]]
        brokenAssumption(assumption, where);
}

// The platform installs a reporter that shows the error box; without one the text goes to standard
// error. The reporter only shows the text: ending the process is not its business.
using FatalErrorReporter = std::function<void(const std::string& caption, const std::string& text)>;
void setFatalErrorReporter(FatalErrorReporter reporter);

inline constexpr std::string_view fatalErrorCaption = "错误";

} // namespace zelvor
