/*
 * Builds a multi-line text control on QPlainTextEdit. The lines are joined with a newline between
 * neighbours, none after the last, and an empty vector gives empty text.
 */
#include "platform/qt/Adapter.h"
#include "platform/qt/Controls.h"

namespace vernisel {

using qt::ToQString;

Memo::Memo(Form& parent, const Bounds& bounds, const std::vector<std::string>& lines)
    : Control(parent, Made(new QPlainTextEdit(FormWidgetOf(parent)), bounds)) {
    QStringList text;
    for (const std::string& line : lines) {
        text.append(ToQString(line));
    }
    SetUpHeadingMemo(As<QPlainTextEdit>(this), text.join(QLatin1Char('\n')));
}

namespace qt {

QPlainTextEdit* Widget(const Memo* memo) {
    return As<QPlainTextEdit>(memo);
}

} // namespace qt
} // namespace vernisel
