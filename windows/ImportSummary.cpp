#include "windows/ImportSummary.h"

#include "platform/Application.h"

#include <QFile>
#include <QMessageBox>

namespace vernisel {
namespace {

// The Russian word for "file" after a number: 1 файл, 2 файла, 5 файлов, 21 файл.
QString Files(std::uint64_t n) {
    const std::uint64_t lastTwo = n % 100;
    const std::uint64_t last = n % 10;
    if (last == 1 && lastTwo != 11) {
        return QStringLiteral("%1 файл").arg(n);
    }
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) {
        return QStringLiteral("%1 файла").arg(n);
    }
    return QStringLiteral("%1 файлов").arg(n);
}

} // namespace

QString ImportFailureText(const ImportReport& report) {
    if (report.failed.empty()) {
        return {};
    }
    QString text = QStringLiteral("Не удалось скопировать %1:").arg(Files(report.failed.size()));
    const std::size_t named = std::min(report.failed.size(), kFailuresNamed);
    for (std::size_t i = 0; i < named; ++i) {
        const ImportProblem& problem = report.failed[i];
        const std::string_view reason = DescribeFailure(problem.reason);
        text += QStringLiteral("\n%1 — %2")
                    .arg(QFile::decodeName(QByteArray::fromStdString(problem.name)),
                         QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())));
    }
    if (report.failed.size() > named) {
        text += QStringLiteral("\nи ещё %1.").arg(Files(report.failed.size() - named));
    }
    return text;
}

void ShowImportFailures(const ImportReport& report) {
    const QString text = ImportFailureText(report);
    if (text.isEmpty() || Application == nullptr) {
        return;
    }
    if (Application->MessageBoxHook) {
        Application->MessageBoxHook(Application->Title(), text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, Application->Title(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace vernisel
