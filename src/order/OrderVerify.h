#pragma once
// Checking a finished order: the form file, the archive and the read-me
// beside it. The form is read through its own layout (the family's template,
// or the VX36 form writer), the archive through the archiver, and every
// stated checksum is recomputed from the archive's contents.

#include "FamilyDescription.h"
#include "OrderArchive.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

struct OrderFinding
{
    enum Result
    {
        Ok,
        Failed,
        Info,   // for a person to read; no check
    };
    QString strCheck;  // "form", "trailer", "archive", "image APROM", "option", "read-me", ...
    Result result = Info;
    QString strText;
};

// One image as the form states it.
struct StatedImage
{
    QString strLabel;        // "APROM", "LDROM", "Data Flash", "SPI Flash"
    QString strStatedPath;   // the path the form gives (template families), or the block's name (VX36)
    QString strArchiveName;  // the member the archive holds it under
    quint32 dwSum = 0;       // template families: low 16 bits of the byte sum; VX36: all 32 bits
    bool bCrc = false;       // VX36 forms state no CRC-32
    quint32 dwCrc = 0;
};

// What a form states, read through its layout.
struct OrderForm
{
    enum Kind
    {
        NotAnOrder,
        TemplateForm,
        VX36Form,
    };
    Kind kind = NotAnOrder;
    QString strPath;          // absolute
    QString strFamily;        // family key: "VX31", "TQ600", "VX36", ...
    QString strTemplate;      // "FormVX31"; empty for VX36
    QString strPartNo;
    QString strCustomerName;
    QString strCustomerCode;
    QList<quint32> words;     // the configuration words stated
    QList<StatedImage> images;
    bool bValuesRead = false; // the values could be read through the form's layout
    QList<OrderFinding> findings;  // what reading the form found
};

OrderForm ReadOrderForm(const QString& strFormPath);
// The same for a form's bytes; strFormPath is where it stands or would stand.
OrderForm ReadOrderFormBytes(const QByteArray& file, const QString& strFormPath);

// The options the stated words select, as `decode` names them.
struct StatedOptions
{
    const FamilyDescription* family = nullptr;
    QList<const FamilyOption*> offered;  // the options the chip offers
    OptionValues values;
    QList<quint32> notAtFixedValue;  // per word: bits outside every option that differ from their fixed value
};

bool DecodeStatedOptions(const OrderForm& form, StatedOptions* pOptions, QString* pError);

struct OrderVerdict
{
    int nExit = 2;            // 0 everything holds, 1 a check failed, 2 not an order form
    OrderForm form;
    QList<OrderFinding> findings;  // every finding, in the order checked
    StatedOptions options;
    QList<ArchiveMember> members;  // the archive's members as extracted, with their bytes unless dropped
};

OrderVerdict VerifyOrder(const QString& strFormPath, MemberBytes bytes = MemberBytes::Kept);

// The archiver's run for the form at strFormPath, started before the process
// has set up the rest (the order tool makes one first thing, from its raw
// arguments): the run is verify's longest step. The first VerifyOrder of the
// same form while the object lives takes the run over; destroying the object
// stops a run no one took and removes what it wrote. One at a time.
class EarlyVerification
{
public:
    explicit EarlyVerification(const QString& strFormPath);
    ~EarlyVerification();
    EarlyVerification(const EarlyVerification&) = delete;
    EarlyVerification& operator=(const EarlyVerification&) = delete;

    struct Run;  // the order layer's own

private:
    std::unique_ptr<Run> m_pRun;
};
