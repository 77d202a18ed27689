#include "windows/Program.h"

#include "platform/Application.h"
#include "vernisel/Version.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

#include <QIcon>

namespace vernisel {

void StartUp() {
    Application->Initialize();
    QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vernisel/icon.png")));
    Application->SetHelpFile(QString::fromUtf8(kHelpFilePath));
    // Not installed, the program finds its help page beside itself or in the sources.
    Application->SetHelpSearchFolders(
        {QCoreApplication::applicationDirPath(), QString::fromUtf8(kSourceHelpFolder)});
    Application->SetTitle(QStringLiteral("Vernisel"));
    // The first form created is the main window; Form2 takes Form1's menu.
    Form1 = Application->CreateForm<TForm1>();
    Form2 = Application->CreateForm<TForm2>();
    Form3 = Application->CreateForm<TForm3>();
    Form1->Show();
}

} // namespace vernisel
