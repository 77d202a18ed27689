/*
 * Turns the results of an import, and of the checks before it, into the Russian texts the user
 * reads. After an import ShowImportOutcome asks ImportOutcomeText first, which joins the stop and
 * the failures, and falls back to NothingToCopyText; an empty string means there is nothing to
 * say, and the callers rely on that. Before an import, ImportRefusalText, NewFolderOffer and
 * NoRoomQuestion word the refusal, the way out of a mismatched album and the question about disk
 * space. Apart from ShowImportOutcome the functions only build strings.
 */
#include "windows/ImportSummary.h"

#include "builder/Paths.h"
#include "builder/ProgressTexts.h"
#include "platform/Application.h"
#include "windows/Words.h"

#include <algorithm>

namespace vernisel {
namespace {

// "1 файл", "2 файла", "5 файлов".
std::string Files(std::uint64_t n) {
    return CountOf(n, "файл", "файла", "файлов");
}

} // namespace

std::string ImportFailureText(const ImportReport& report) {
    if (report.failed.empty()) {
        return {};
    }
    // One cause for every file (no descriptor left, no access, a full disk) is said
    // once, before the names.
    const CopyFailure first = report.failed.front().reason;
    // A lone failure keeps its reason beside its name. Three files that all failed alike give the
    // cause once in the first line and then bare names; one different reason among them brings
    // back a reason on each line.
    const bool oneCause =
        report.failed.size() > 1 &&
        std::all_of(report.failed.begin(), report.failed.end(),
                    [first](const ImportProblem& problem) { return problem.reason == first; });
    std::string text = "Не удалось скопировать " + Files(report.failed.size());
    text += oneCause ? ", у всех одна причина: " + std::string(DescribeFailure(first)) + "." : ":";
    const std::size_t named = std::min(report.failed.size(), kFailuresNamed);
    for (std::size_t i = 0; i < named; ++i) {
        const ImportProblem& problem = report.failed[i];
        // The name as the file system gives it (the message display reads it as UTF-8),
        // a control character in it written out, so that it cannot break the list.
        text.append("\n").append(PrintableName(problem.name));
        if (!oneCause) {
            text.append(" — ").append(DescribeFailure(problem.reason));
        }
    }
    // With 12 failures and kFailuresNamed at 10, ten names are listed and this line adds the
    // remaining 2; with exactly 10 nothing is added.
    if (report.failed.size() > named) {
        text += "\nи ещё " + Files(report.failed.size() - named) + ".";
    }
    return text;
}

std::string NothingToCopyText(const ImportReport& report, std::size_t listed) {
    // Each condition rules out a case with another message or none: an empty list, a stop, a copy
    // made, a failure. The skipped number must equal the listed one, so 5 listed and 5 skipped
    // gives the text, 5 and 4 does not.
    if (listed == 0 || report.cancelled || report.copied != 0 || !report.failed.empty() ||
        report.skipped != listed) {
        return {};
    }
    // One image needs its own sentence, since "Все" takes a plural.
    return listed == 1 ? std::string("Единственное изображение уже в альбоме: копировать нечего.")
                       : "Все " + CountOf(listed, "изображение", "изображения", "изображений") +
                             " уже в альбоме: копировать нечего.";
}

std::string ImportStoppedText(const ImportReport& report, std::size_t listed) {
    if (!report.cancelled) {
        return {};
    }
    // Images there before this import count: the album has them.
    const std::uint64_t inAlbum = report.copied + report.skipped;
    // 30 copied and 10 skipped of 100 listed reads as "40 из 100".
    return "Копирование остановлено. Изображений в альбоме: " + std::to_string(inAlbum) + " из " +
           std::to_string(listed) +
           ".\nАльбом не полный. Чтобы дополнить его, импортируйте те же папки ещё раз: "
           "запустите программу снова, выберите те же папки и нажмите «Преобразовать "
           "картинки». Изображения, которые уже есть, останутся как были, скопируются "
           "только остальные.";
}

std::string ImportOutcomeText(const ImportReport& report, std::size_t listed) {
    std::string text;
    // The stop comes first, and a blank line separates the two only when both are there: the
    // separator is added before a part once text holds something.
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
    if (Application == nullptr) {
        return;
    }
    // NothingToCopyText is asked only when there is no warning, so at most one box is shown.
    if (const std::string text = ImportOutcomeText(report, listed); !text.empty()) {
        Application->ShowMessage(text, TApplication::MessageKind::Warning);
    } else if (const std::string nothing = NothingToCopyText(report, listed); !nothing.empty()) {
        Application->ShowMessage(nothing, TApplication::MessageKind::Information);
    }
}

std::string ImportRefusalText(const ImportCheck& check, const std::string& source,
                              const std::string& dest) {
    // Paths come from the file system, so a control character in one is written out here as in the
    // failure list.
    const auto quoted = [](const std::string& path) { return "«" + PrintableName(path) + "»"; };
    switch (check.refusal) {
    // None is the one value that leaves the switch; it reaches the empty text at the end.
    case ImportRefusal::None:
        break;
    case ImportRefusal::NoFiles:
        return "В папке " + quoted(check.folder) +
               " нет файлов, которые можно скопировать в альбом. Ничего не скопировано.\n"
               "Выберите слева папку с фотографиями: двойной щелчок по папке или клавиша Enter "
               "открывает её, а одиночный щелчок только выделяет.";
    case ImportRefusal::SameFolder:
        return "Папка с изображениями и папка коллекции — одна и та же папка: " +
               quoted(check.folder) +
               ". Ничего не скопировано.\nВыберите справа для коллекции другую папку.";
    case ImportRefusal::DestinationInSourceAlbum:
        return "Папка коллекции " + quoted(dest) + " лежит в папке " + quoted(check.folder) +
               ", где альбом папки с изображениями. Ничего не скопировано.\nВыберите справа "
               "для коллекции папку вне " +
               quoted(check.folder) + ".";
    case ImportRefusal::SourceInDestinationAlbum:
        return "Папка с изображениями " + quoted(source) + " лежит в папке " +
               quoted(check.folder) +
               ", где альбом папки коллекции. Ничего не скопировано.\nВыберите слева папку с "
               "фотографиями, а не папку альбома.";
    case ImportRefusal::CannotWrite: {
        // A write problem other than these two reads as a disk that takes no files.
        const char* why = check.writeProblem == WriteProblem::NoAccess ? "нет прав на запись"
                          : check.writeProblem == WriteProblem::ReadOnly
                              ? "диск только для чтения"
                              : "диск не принимает файлы";
        return "В папку " + quoted(check.folder) + " нельзя записать: " + why +
               ". Ничего не скопировано.\nВыберите справа для коллекции другую папку.";
    }
    case ImportRefusal::ForeignLink:
        return DescribeForeignLink(check.folder, true);
    case ImportRefusal::AlbumMismatch: {
        const AlbumMismatch& m = check.mismatch;
        std::string text = "С тех пор как был сделан альбом в папке " + quoted(dest) +
                           ", в папке " + quoted(source) +
                           " добавили, удалили или переименовали файлы (или изменили какой-то "
                           "из них).\nПервый номер, где они расходятся, — " +
                           std::to_string(m.first) + ": в альбоме под этим номером изображение " +
                           quoted(m.image);
        // An empty listed name means the folder's list ends before this number, as when files were
        // removed from its end; otherwise the file now at that place is named.
        text += m.listed.empty()
                    ? ", а в папке теперь меньше файлов, и на этом месте нет никакого."
                    : ", а на этом месте в папке теперь файл " + quoted(m.listed) + ".";
        // No way out is given here: the caller appends NewFolderOffer after a blank line.
        return text + "\nЕсли дополнить этот альбом, фотографии в нём перепутаются, поэтому "
                      "ничего не скопировано.";
    }
    }
    return {};
}

// ImportAllowed passes the path FreeFolderBeside found, empty when it found none. The text only
// offers the folder, which is made after the user agrees.
std::string NewFolderOffer(const std::string& folder) {
    if (folder.empty()) {
        return "Выберите справа для коллекции новую папку.";
    }
    return "Можно создать рядом новую папку коллекции «" + folder +
           "», выбрать её справа и скопировать все фотографии туда.";
}

std::string NoRoomQuestion(const ImportRoom& room) {
    return NoRoomText("всех изображений", "Нужно скопировать", room.toCopy, room.free,
                      "Начать копирование всё равно? Файлы, которые не поместятся, будут "
                      "названы в конце.");
}

} // namespace vernisel
