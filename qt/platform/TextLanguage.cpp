#include "qt/platform/TextLanguage.h"

#include <QByteArray>
#include <QtGlobal>

#include <clocale>
#include <dlfcn.h>
#include <string>

namespace zelvor {

namespace {

// Both libraries are reached through the toolkit's own links to them: the very copies it draws with,
// and nothing more to build with. Each function is called for what it keeps, not for what it gives.
using KeepsTheDefault = const void* (*)();

KeepsTheDefault toolkitLibraryFunction(const char* name)
{
    return reinterpret_cast<KeepsTheDefault>(dlsym(RTLD_DEFAULT, name));
}

} // namespace

void drawTextsInSimplifiedChinese()
{
    // The font library reads its languages from the environment once and keeps them for the program's
    // life. The setting is taken back at once: a browser opened from the link keeps the desktop's.
    if (const KeepsTheDefault readLanguages = toolkitLibraryFunction("FcGetDefaultLangs")) {
        const bool wasSet = qEnvironmentVariableIsSet("FC_LANG");
        const QByteArray before = qgetenv("FC_LANG");
        qputenv("FC_LANG", "zh-cn");
        readLanguages();
        if (wasSet)
            qputenv("FC_LANG", before);
        else
            qunsetenv("FC_LANG");
    }
    // The shaping library takes its language from the name of the locale in force when it is first
    // asked. The C locale names no language, so each face shows its own forms; the face the font
    // library picks for Simplified Chinese has Simplified Chinese ones.
    if (const KeepsTheDefault readLanguage = toolkitLibraryFunction("hb_language_get_default")) {
        const std::string before = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_CTYPE, "C");
        readLanguage();
        std::setlocale(LC_CTYPE, before.c_str());
    }
}

} // namespace zelvor
