#include "windows/ImportSummary.h"

#include "platform/Application.h"
#include "windows/LongWork.h"

#include <QFile>
#include <QStringList>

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

QString ImportStoppedText(const ImportReport& report, std::size_t listed) {
    if (!report.cancelled) {
        return {};
    }
    // Images there before this import count: the album has them.
    const std::uint64_t inAlbum = report.copied + report.skipped;
    return QStringLiteral("Копирование остановлено. Изображений в альбоме: %1 из %2.\n"
                          "Альбом не полный. Чтобы дополнить его, импортируйте те же папки "
                          "ещё раз: запустите программу снова, выберите те же папки и "
                          "нажмите «Преобразовать картинки». Изображения, которые уже есть, "
                          "останутся как были, скопируются только остальные.")
        .arg(inAlbum)
        .arg(listed);
}

QString ImportOutcomeText(const ImportReport& report, std::size_t listed) {
    QStringList parts;
    for (const QString& part : {ImportStoppedText(report, listed), ImportFailureText(report)}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts.join(QStringLiteral("\n\n"));
}

void ShowImportOutcome(const ImportReport& report, std::size_t listed) {
    const QString text = ImportOutcomeText(report, listed);
    if (!text.isEmpty() && Application != nullptr) {
        Application->ShowMessage(TApplication::MessageKind::Warning, text);
    }
}

QString NoRoomQuestion(const ImportRoom& room) {
    return QStringLiteral("На диске коллекции не хватит места для всех изображений.\n"
                          "Нужно скопировать: %1\n"
                          "Свободно на диске: %2\n\n"
                          "Начать копирование всё равно? Файлы, которые не поместятся, "
                          "будут названы в конце.")
        .arg(ByteAmountText(room.toCopy), ByteAmountText(room.free));
}

} // namespace vernisel
