// A module library used only by the contract tests: one form that shows what the library
// saw of the host when the form was created.
#include "BaseForm.h"
#include "FormRegistry.h"
#include "pKernel.h"

class TProbeFrm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(QString SeenOper READ SeenOper)
    Q_PROPERTY(QString SeenOperName READ SeenOperName)
    Q_PROPERTY(QString Value READ Value WRITE setValue)
    Q_PROPERTY(double Amount MEMBER m_amount)
    Q_PROPERTY(bool Flag MEMBER m_flag)

public:
    Q_INVOKABLE explicit TProbeFrm(QWidget *parent = nullptr)
        : TBaseForm(parent), m_oper(HostState().CurOperID), m_operName(HostState().CurOperName)
    {
        setWindowTitle(QStringLiteral("probe"));
    }
    QString SeenOper() const { return m_oper; }
    QString SeenOperName() const { return m_operName; }
    QString Value() const { return m_value; }
    void setValue(const QString &v) { m_value = v; }

private:
    QString m_oper, m_operName, m_value;
    double m_amount = 0;
    bool m_flag = false;
};

namespace {
const FormClassRegistrar registrar{&TProbeFrm::staticMetaObject};
}

VONA_MODULE_EXPORTS(TakeOper | TakeOperName)

#include "ProbeDesk.moc"
