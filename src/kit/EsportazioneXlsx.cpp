// The XLSX workbook of an export, written by libxlsxwriter: its header stays in this file.
#include <velkora/kit/Esportazione.h>

#include "Cifre.h"
#include "ModelloElenco.h"
#include "RigheEsportazione.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <velkora/db/Decimal.h>

#include <xlsxwriter.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <system_error>

namespace velkora::kit {

namespace {

// The digits a spreadsheet number (an IEEE double) keeps whatever the value.
constexpr int kCifreNumero = 15;
// A pixel of the window in the spreadsheet's unit of column width (the width of a digit).
constexpr double kPixelPerCarattere = 7.0;

// A workbook given up (an error, a cancel) is freed without being written.
struct LiberaCartella
{
    void operator()(lxw_workbook* cartella) const { lxw_workbook_free(cartella); }
};

// The significant digits of an integer's magnitude, trailing zeros not counted (they cost a
// double nothing: 1500000 is exact).
int cifreSignificative(unsigned long long valore)
{
    while (valore != 0 && valore % 10 == 0)
        valore /= 10;
    return cifre(valore);
}

// The number a cell holds when a spreadsheet keeps all its digits; nothing otherwise (the cell
// is then written as text).
std::optional<double> numeroEsatto(const QVariant& valore)
{
    if (valore.metaType() == QMetaType::fromType<db::Decimal>()) {
        const db::Decimal d = valore.value<db::Decimal>();
        if (cifreSignificative(grandezza(d.units())) > kCifreNumero)
            return std::nullopt;
        // From the exact decimal text, rounded once to the nearest double: a value of at most
        // 15 significant digits reads back as itself.
        return d.toString().toDouble();
    }
    switch (valore.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong: {
        const qint64 intero = valore.toLongLong();
        if (cifreSignificative(grandezza(intero)) > kCifreNumero)
            return std::nullopt;
        return static_cast<double>(intero);
    }
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong: {
        const qulonglong intero = valore.toULongLong();
        if (cifreSignificative(intero) > kCifreNumero)
            return std::nullopt;
        return static_cast<double>(intero);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return valore.toDouble();
    default:
        return std::nullopt;
    }
}

lxw_datetime dataOra(const QDate& data, const QTime& ora)
{
    lxw_datetime d{};
    d.year = data.year();
    d.month = data.month();
    d.day = data.day();
    d.hour = ora.isValid() ? ora.hour() : 0;
    d.min = ora.isValid() ? ora.minute() : 0;
    d.sec = ora.isValid() ? ora.second() + ora.msec() / 1000.0 : 0;
    return d;
}

// A sheet name a spreadsheet accepts: at most 31 characters, none of []:*?/\.
QString nomeFoglio(const QString& foglio)
{
    QString nome = foglio;
    for (QChar& c : nome) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char(' ');
    }
    nome = nome.trimmed().left(31).trimmed();
    return nome.isEmpty() ? QStringLiteral("Foglio1") : nome;
}

QString formatoNumero(int decimali)
{
    return decimali > 0 ? QStringLiteral("#,##0.") + QString(decimali, QLatin1Char('0'))
                        : QStringLiteral("0");
}

QString motivo(lxw_error errore)
{
    return QString::fromUtf8(lxw_strerror(errore));
}

} // namespace

EsitoEsportazione scriviXlsx(const QString& file, const QString& foglio,
                             const std::vector<ColonnaEsportazione>& colonne,
                             const std::vector<RigaEsportazione>& righe, QString* errore,
                             const AvanzamentoEsportazione& avanzamento)
{
    SorgenteEsportazione sorgente = sorgenteDi(righe);
    return scriviXlsx(file, foglio, colonne, sorgente, errore, avanzamento);
}

EsitoEsportazione scriviXlsx(const QString& file, const QString& foglio,
                             const std::vector<ColonnaEsportazione>& colonne,
                             SorgenteEsportazione& righe, QString* errore,
                             const AvanzamentoEsportazione& avanzamento)
{
    auto fallito = [&](const QString& perche) {
        if (errore)
            *errore = file + QStringLiteral(": ") + perche;
        return EsitoEsportazione::Errore;
    };
    const QString troppe = QStringLiteral("troppe righe o colonne per un foglio di calcolo");
    if (colonne.size() > LXW_COL_MAX || righe.totale + 1 > qsizetype(LXW_ROW_MAX))
        return fallito(troppe);

    // The workbook is written beside the file under a name of its own and takes the file's
    // name only when complete: a failure or a cancel leaves the file as it was.
    QTemporaryFile provvisorio(QFileInfo(file).absoluteDir().filePath(
        QFileInfo(file).fileName() + QStringLiteral(".XXXXXX")));
    if (!provvisorio.open())
        return fallito(provvisorio.errorString());
    provvisorio.close();
    // A new file gets the usual permissions, a replaced one keeps its own.
    provvisorio.setPermissions(QFile::exists(file)
                                   ? QFile::permissions(file)
                                   : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                         | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray percorso = QFile::encodeName(provvisorio.fileName());

    // Constant memory: each row goes to the sheet's temporary file once the next one begins,
    // so a workbook of a million rows takes the memory of one. The rows must then come in
    // order, as they do here, and texts are written in their cells rather than in a shared
    // table (the same to a spreadsheet).
    // Its temporary files go beside the file too, not to a folder the system may keep in memory.
    QByteArray cartellaProvvisori = QFile::encodeName(QFileInfo(file).absolutePath());
    lxw_workbook_options opzioni{};
    opzioni.constant_memory = LXW_TRUE;
    opzioni.tmpdir = cartellaProvvisori.data();
    std::unique_ptr<lxw_workbook, LiberaCartella> cartella(
        workbook_new_opt(percorso.constData(), &opzioni));
    if (!cartella)
        return fallito(QStringLiteral("impossibile creare la cartella di lavoro"));
    lxw_worksheet* pagina =
        workbook_add_worksheet(cartella.get(), nomeFoglio(foglio).toUtf8().constData());
    if (!pagina)
        return fallito(QStringLiteral("impossibile creare il foglio"));

    lxw_format* grassetto = workbook_add_format(cartella.get());
    format_set_bold(grassetto);
    lxw_format* formatoData = workbook_add_format(cartella.get());
    format_set_num_format(formatoData, "dd/mm/yyyy");
    lxw_format* formatoDataOra = workbook_add_format(cartella.get());
    format_set_num_format(formatoDataOra, "dd/mm/yyyy hh:mm:ss");
    // An amount kept as text (too many digits) stands on the right like the numbers around it.
    lxw_format* testoADestra = workbook_add_format(cartella.get());
    format_set_align(testoADestra, LXW_ALIGN_RIGHT);
    std::vector<lxw_format*> formatiNumero;
    for (size_t c = 0; c < colonne.size(); ++c) {
        const ColonnaEsportazione& colonna = colonne[c];
        lxw_format* formato = nullptr;
        if (colonna.tipo == ColonnaEsportazione::Tipo::Numero) {
            formato = workbook_add_format(cartella.get());
            format_set_num_format(formato, formatoNumero(colonna.decimali).toUtf8().constData());
        }
        formatiNumero.push_back(formato);
        const auto col = static_cast<lxw_col_t>(c);
        worksheet_set_column(pagina, col, col, colonna.larghezza / kPixelPerCarattere, nullptr);
        worksheet_write_string(pagina, 0, col, colonna.titolo.toUtf8().constData(),
                               grassetto);
    }
    worksheet_freeze_panes(pagina, 1, 0);

    QString rifiuto;
    qsizetype scritte = 0;
    const EsitoRighe lette = percorri(righe, avanzamento, [&](const RigaEsportazione& riga,
                                                                qsizetype r) {
        if (r + 2 > qsizetype(LXW_ROW_MAX)) {
            rifiuto = troppe;
            return false;
        }
        const auto rr = static_cast<lxw_row_t>(r + 1);
        scritte = r + 1;
        for (size_t c = 0; c < colonne.size() && c < riga.size(); ++c) {
            const QVariant& valore = riga[c];
            if (valore.isNull())
                continue;
            const auto col = static_cast<lxw_col_t>(c);
            lxw_error esito = LXW_NO_ERROR;
            const ColonnaEsportazione::Tipo tipo = colonne[c].tipo;
            // A date is a date whatever the column says (a window may show a date column as
            // text).
            if (valore.typeId() == QMetaType::QDate) {
                lxw_datetime d = dataOra(valore.toDate(), QTime());
                esito = worksheet_write_datetime(pagina, rr, col, &d, formatoData);
            } else if (valore.typeId() == QMetaType::QDateTime) {
                const QDateTime t = valore.toDateTime();
                lxw_datetime d = dataOra(t.date(), t.time());
                esito = worksheet_write_datetime(pagina, rr, col, &d, formatoDataOra);
            } else if (tipo == ColonnaEsportazione::Tipo::Numero) {
                if (const std::optional<double> numero = numeroEsatto(valore))
                    esito = worksheet_write_number(pagina, rr, col, *numero, formatiNumero[c]);
                else
                    esito = worksheet_write_string(pagina, rr, col,
                                                   testoValore(valore).toUtf8().constData(),
                                                   testoADestra);
            } else {
                // Text is written as a string cell: whatever it begins with, never a formula.
                esito = worksheet_write_string(pagina, rr, col,
                                               testoValore(valore).toUtf8().constData(), nullptr);
            }
            if (esito != LXW_NO_ERROR) {
                rifiuto = QStringLiteral("riga %1, colonna \"%2\": %3")
                               .arg(r + 1)
                               .arg(colonne[c].titolo, motivo(esito));
                return false;
            }
        }
        return true;
    });
    switch (lette) {
    case EsitoRighe::Annullate:
        return EsitoEsportazione::Annullato; // the temporary file goes with its object
    case EsitoRighe::NonScritte:
        return fallito(rifiuto);
    case EsitoRighe::Finite:
        break;
    }

    // Closing packs the sheet into the workbook, which takes a while for a long list and
    // tells no progress: it runs beside the window, which keeps painting meanwhile. Annulla
    // then drops the workbook once it is written.
    lxw_workbook* completa = cartella.release();
    std::future<lxw_error> chiudendo =
        std::async(std::launch::async, [completa] { return workbook_close(completa); });
    bool annullato = false;
    while (chiudendo.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (avanzamento && !annullato && !avanzamento(scritte, scritte))
            annullato = true;
    }
    const lxw_error chiusura = chiudendo.get();
    if (annullato)
        return EsitoEsportazione::Annullato; // the temporary file goes with its object
    if (chiusura != LXW_NO_ERROR)
        return fallito(motivo(chiusura));
    std::error_code problema;
    std::filesystem::rename(std::filesystem::path(percorso.toStdString()),
                            std::filesystem::path(QFile::encodeName(file).toStdString()), problema);
    if (problema)
        return fallito(QString::fromLocal8Bit(problema.message()));
    provvisorio.setAutoRemove(false);
    return EsitoEsportazione::Scritto;
}

} // namespace velkora::kit
