#include "tf_options.h"

#include "settings/portrules.h"
#include "ui_tf_options.h"

TF_Options::TF_Options(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::TF_Options>())
{
    m_ui->setupUi(this);
    E_hostname = m_ui->E_hostname;
    SE_Port = m_ui->SE_Port;
}

TF_Options::~TF_Options() = default;

ConnectionSettings TF_Options::connectionSettings() const
{
    return {E_hostname->text(), readPort(SE_Port->cleanText())};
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
