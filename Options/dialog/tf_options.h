#pragma once

#include "portedit.h"
#include "settings/connectionsettings.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TF_Options;
}
class QKeyEvent;
class QLineEdit;

// The options dialog. Its two fields are the connection settings for the whole run: there is
// no other copy, so every request reads them afresh, also while the dialog is open.
class TF_Options : public QDialog
{
    Q_OBJECT

public:
    explicit TF_Options(QWidget *parent = nullptr);
    ~TF_Options() override;

    // The fields as they stand now: the host text unchanged, the port read without clamping.
    ConnectionSettings connectionSettings() const;

    void LoadSettings(const QString &FileName);
    // Failures of the file reach the caller.
    void SaveSettings(const QString &FileName);

    // Centres the dialog on the main window and shows it modally; returns once it has been
    // closed. Closing, however it is done, only hides it.
    void showModal(const QWidget &mainWindow);
    void B_OKClick();

    QLineEdit *E_hostname;
    PortEdit *SE_Port;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::TF_Options> m_ui;
    bool m_shownBefore = false;
};
