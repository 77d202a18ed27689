#include "windows/Unit3.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Shell.h"
#include "vernisel/Credits.h"

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vernisel {

TForm3* Form3 = nullptr;

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top, int width, int height,
                  int pixelHeight = 13, bool bold = false) {
    auto* label = new QLabel(text, parent);
    label->setFont(LabelFont(parent->font(), pixelHeight, bold));
    TForm::Place(label, left, top, width, height);
    FitText(label);
    return label;
}

void MakeLink(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
}

QByteArray ReadResource(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TForm3::TForm3() : TForm(Border::ToolWindow) {
    SetCaption(QStringLiteral("Автор программы "));
    SetClientSize(396, 206);
    // The window itself takes the keyboard focus (no control here does): Esc is its key.
    setFocusPolicy(Qt::StrongFocus);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Place(Bevel1, 8, 22, 104, 132);

    Image1 = new TImage(this);
    Image1->LoadJpeg(ReadResource(QStringLiteral(":/vernisel/about.jpg")));
    Place(Image1, 10, 24, 100, 129);

    const QString name = QString::fromUtf8(kAuthorName);
    const QString email = QString::fromUtf8(kAuthorEmail);
    const QString homePage = QString::fromUtf8(kHomePage);
    const QString town = QString::fromUtf8(kTown);
    const QString year = QString::fromUtf8(kYear);

    Label1 = MakeLabel(this, QStringLiteral("Автор  : ") + name, 128, 32, 178, 16);
    Label6 = MakeLabel(this, QStringLiteral("E-mail :"), 128, 64, 44, 16);
    Label2 = MakeLabel(this, QStringLiteral(" ") + email, 184, 64, 122, 16);
    MakeLink(Label2);
    Label7 = MakeLabel(this, QStringLiteral("Home Page :"), 128, 96, 79, 16);
    Label3 =
        MakeLabel(this, QStringLiteral(" ") + homePage + QStringLiteral(" "), 208, 96, 132, 16);
    MakeLink(Label3);
    Label4 = MakeLabel(this, town, 160, 144, 67, 16, 13, true);
    Label5 = MakeLabel(this, year + QStringLiteral(" г."), 176, 168, 51, 20, 16);

    // The controls take a mouse press themselves, so it never reaches the window.
    for (QWidget* control : std::initializer_list<QWidget*>{Bevel1, Image1, Label1, Label6, Label2,
                                                            Label7, Label3, Label4, Label5}) {
        control->installEventFilter(this);
    }
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // A click: the button goes up over the label it went down on.
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* control = static_cast<QWidget*>(watched);
        if (mouse->button() == Qt::LeftButton &&
            control->rect().contains(mouse->position().toPoint())) {
            if (watched == Label2) {
                RunHandler([this] { Label2Click(); });
            } else if (watched == Label3) {
                RunHandler([this] { Label3Click(); });
            }
        }
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void TForm3::mousePressEvent(QMouseEvent* /*event*/) {
    RunHandler([this] { FormMouseDown(); });
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    RunHandler([this, key] { FormKeyDown(key); });
}

void TForm3::Label2Click() {
    ShellOpen(QStringLiteral("mailto:") + QString::fromUtf8(kAuthorEmail));
}

void TForm3::Label3Click() {
    ShellOpen(QString::fromUtf8(kHomePage));
}

void TForm3::FormMouseDown() {
    Close();
}

void TForm3::FormKeyDown(int key) {
    if (key == Qt::Key_Escape) {
        Close();
    }
}

} // namespace vernisel
