#include "windows/Program.h"

#include "platform/Application.h"
#include "platform/Shell.h"
#include "vernisel/Version.h"
#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"
#include "windows/Words.h"

namespace vernisel {

void StartUp() {
    Application->Initialize();
    Application->SetVersion(kVersion);
    Application->SetIcon("icon.png");
    Application->SetHelpFile(kHelpFilePath);
    // Not installed, the program finds its help page beside itself or in the sources.
    Application->SetHelpSearchFolders({ProgramFolder(), kSourceHelpFolder});
    Application->SetTitle("Vernisel");
    Application->SetWords(ApplicationWords());
    Application->ErrorWords = ErrorWords;
    // The first form created is the main window; Form2 takes Form1's menu, and makes the
    // collection in the folder chosen in Form1.
    Form1 = Application->CreateForm<TForm1>();
    Form2 = Application->CreateForm<TForm2>([] { return Form1->CollectionFolder(); });
    Form3 = Application->CreateForm<TForm3>();
    Form1->Show();
}

} // namespace vernisel
