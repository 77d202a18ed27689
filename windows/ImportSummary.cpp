#include "windows/ImportSummary.h"

#include "builder/ProgressTexts.h"
#include "platform/Application.h"

namespace vernisel {
namespace {

// The Russian word for "file" after a number: 1 файл, 2 файла, 5 файлов, 21 файл.
std::string Files(std::uint64_t n) {
    const std::uint64_t lastTwo = n % 100;
    const std::uint64_t last = n % 10;
    if (last == 1 && lastTwo != 11) {
        return std::to_string(n) + " файл";
    }
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) {
        return std::to_string(n) + " файла";
    }
    return std::to_string(n) + " файлов";
}

} // namespace

std::string ImportFailureText(const ImportReport& report) {
    if (report.failed.empty()) {
        return {};
    }
    std::string text = "Не удалось скопировать " + Files(report.failed.size()) + ":";
    const std::size_t named = std::min(report.failed.size(), kFailuresNamed);
    for (std::size_t i = 0; i < named; ++i) {
        const ImportProblem& problem = report.failed[i];
        // The name as the file system gives it; the message display reads it as UTF-8.
        text.append("\n")
            .append(problem.name)
            .append(" — ")
            .append(DescribeFailure(problem.reason));
    }
    if (report.failed.size() > named) {
        text += "\nи ещё " + Files(report.failed.size() - named) + ".";
    }
    return text;
}

std::string ImportStoppedText(const ImportReport& report, std::size_t listed) {
    if (!report.cancelled) {
        return {};
    }
    // Images there before this import count: the album has them.
    const std::uint64_t inAlbum = report.copied + report.skipped;
    return "Копирование остановлено. Изображений в альбоме: " + std::to_string(inAlbum) + " из " +
           std::to_string(listed) +
           ".\nАльбом не полный. Чтобы дополнить его, импортируйте те же папки ещё раз: "
           "запустите программу снова, выберите те же папки и нажмите «Преобразовать "
           "картинки». Изображения, которые уже есть, останутся как были, скопируются "
           "только остальные.";
}

std::string ImportOutcomeText(const ImportReport& report, std::size_t listed) {
    std::string text;
    for (const std::string& part : {ImportStoppedText(report, listed), ImportFailureText(report)}) {
        if (part.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += "\n\n";
        }
        text += part;
    }
    return text;
}

void ShowImportOutcome(const ImportReport& report, std::size_t listed) {
    const std::string text = ImportOutcomeText(report, listed);
    if (!text.empty() && Application != nullptr) {
        Application->ShowMessage(text, TApplication::MessageKind::Warning);
    }
}

std::string NoRoomQuestion(const ImportRoom& room) {
    return "На диске коллекции не хватит места для всех изображений.\nНужно скопировать: " +
           ByteAmountText(room.toCopy) + "\nСвободно на диске: " + ByteAmountText(room.free) +
           "\n\nНачать копирование всё равно? Файлы, которые не поместятся, будут названы в "
           "конце.";
}

} // namespace vernisel
