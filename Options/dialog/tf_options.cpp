#include "tf_options.h"

#include "dialogplacement.h"
#include "frameextents.h"
#include "ui_tf_options.h"

#include <QKeyEvent>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

constexpr int FontPixelSize = 11;

} // namespace

TF_Options::TF_Options(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TF_Options>())
{
    m_ui->setupUi(this);
    E_hostname = m_ui->E_hostname;
    SE_Port = m_ui->SE_Port;
    // Designer files hold point sizes only; the window's font is given in pixels.
    QFont font(u"Tahoma"_s);
    font.setPixelSize(FontPixelSize);
    font.setStyleHint(QFont::SansSerif);
    setFont(font);
    // A tool window of its owner: a narrow title bar with a close button only, no taskbar
    // button, kept above the main window.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    for (QLabel *label : {m_ui->Label1, m_ui->Label2})
        label->adjustSize();
    connect(m_ui->B_OK, &QPushButton::clicked, this, &TF_Options::B_OKClick);
}

TF_Options::~TF_Options() = default;

ConnectionSettings TF_Options::connectionSettings() const
{
    return {E_hostname->text(), SE_Port->value()};
}

void TF_Options::LoadSettings(const QString &FileName)
{
    const ConnectionSettings settings = loadConnectionSettings(FileName);
    E_hostname->setText(settings.host);
    SE_Port->setValue(settings.port);
}

void TF_Options::SaveSettings(const QString &FileName)
{
    saveConnectionSettings(FileName, connectionSettings());
}

void TF_Options::showModal(const QWidget &mainWindow)
{
    create();
    // The desktop is every screen together, the taskbar included.
    const QRect desktop = mainWindow.screen()->virtualGeometry();
    // On X11 the dialog has no frame before its first showing, so the window manager is asked
    // for the one it will draw, and the client area is placed inside it.
    const QMargins frame = frameExtentsBeforeShowing(*this);
    if (frame.isNull()) {
        move(centredDialogPlace(mainWindow.frameGeometry(), frameGeometry().size(), desktop));
    } else {
        const QPoint place =
            centredDialogPlace(mainWindow.frameGeometry(), size().grownBy(frame), desktop);
        setGeometry(QRect(place + QPoint(frame.left(), frame.top()), size()));
    }
    // Later showings keep the control that had the focus when the dialog closed.
    if (!m_shownBefore) {
        m_shownBefore = true;
        E_hostname->setFocus();
        E_hostname->selectAll();
    }
    exec();
}

void TF_Options::B_OKClick()
{
    close();
}

void TF_Options::keyPressEvent(QKeyEvent *event)
{
    // There is no cancel button, so Esc does not close the dialog.
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}
