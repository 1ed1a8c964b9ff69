#pragma once

#include "settings/connectionsettings.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TF_Options;
}
class QLineEdit;
class QSpinBox;

// The options dialog. Its two fields are the connection settings for the whole run: there is
// no other copy, so every request reads them afresh.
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

    QLineEdit *E_hostname;
    QSpinBox *SE_Port;

private:
    std::unique_ptr<Ui::TF_Options> m_ui;
};
