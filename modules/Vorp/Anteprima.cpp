#include "Anteprima.h"

#include "ReportDocument.h"

#include <velkora/TabXForm.h>
#include <velkora/kit/Avanzamento.h>
#include <velkora/kit/Barriera.h>
#include <velkora/services/PrintLibrary.h>

#include <QAction>
#include <QDate>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>

#include <optional>

namespace vorp {

namespace {

// The text of a typed parameter of the form; empty when the form holds none of that name.
QString parametro(velkora::TTabXForm& form, const char* nome)
{
    QString valore;
    form.GetV(QString::fromLatin1(nome), valore);
    return valore;
}

// A long print shows its progress with Annulla while the document is told of it.
class Avanzamento
{
public:
    Avanzamento(ReportDocument& document, QWidget* parent)
        : m_document(document)
        , m_dialog(parent, QStringLiteral("Preparazione della stampa in corso..."))
    {
        m_document.setProgress([this](int done, int total) { return m_dialog.avanza(done, total); });
    }
    ~Avanzamento() { m_document.setProgress({}); }
    Avanzamento(const Avanzamento&) = delete;
    Avanzamento& operator=(const Avanzamento&) = delete;

private:
    ReportDocument& m_document;
    velkora::kit::Avanzamento m_dialog;
};

// The rows of a long list are read again from the database for each page drawn: a failure
// there (the connection lost) is said in a box, never thrown through the preview's events.
const QString kErroreLettura =
    QStringLiteral("Errore nella lettura dei dati da stampare: la stampa non è completa.");

template <typename Lavoro>
bool senzaEccezioni(velkora::TTabXForm& form, QWidget* parent, Lavoro lavoro)
{
    try {
        lavoro();
        return true;
    } catch (...) {
        const velkora::platform::FailureText testo = velkora::kit::detail::descriviEccezione(kErroreLettura);
        form.messages().error(testo.message, testo.detail, parent);
        return false;
    }
}

void salvaPdf(ReportDocument& document, velkora::TTabXForm& form, QWidget* parent, const QString& title)
{
    QFileDialog chooser(parent, QStringLiteral("Salva la stampa in PDF"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setNameFilter(QStringLiteral("Documenti PDF (*.pdf)"));
    chooser.setDefaultSuffix(QStringLiteral("pdf"));
    chooser.selectFile(title.isEmpty() ? QStringLiteral("stampa.pdf") : title + QStringLiteral(".pdf"));
    if (form.messages().execDialog(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QString file = chooser.selectedFiles().constFirst();
    bool written = false;
    bool read = true;
    {
        Avanzamento avanzamento(document, parent);
        read = senzaEccezioni(form, parent, [&] { written = document.writePdf(file); });
    }
    // Cancelled by the user: the file is as it was, and nothing needs saying.
    if (read && !written && !document.cancelled())
        form.messages().error(QStringLiteral("Impossibile scrivere il file PDF"), file, parent);
}

} // namespace

void MostraAnteprima(const ReportTable& table, velkora::TTabXForm& form)
{
    const QString title = parametro(form, velkora::kPrintTitleParameter);
    const QString report = parametro(form, velkora::kPrintReportParameter);
    // The columns of the window that prints, when it described them.
    QString colonne;
    form.GetM(QString::fromLatin1(velkora::kit::kParametroColonneStampa), colonne);
    // The rows are walked a first time before the preview shows (a long list read from the
    // database takes a while): the progress shows, and Annulla ends the print there.
    std::optional<ReportDocument> documento;
    {
        velkora::kit::Avanzamento preparazione(form.ownerWindow(),
                                              QStringLiteral("Preparazione della stampa in corso..."));
        documento.emplace(table,
                          ReportLayout::load(form.programFolder(), report, table,
                                             velkora::kit::colonneVistaDaTesto(colonne)),
                          ReportHeader{title, form.DittaCorrente, QDate::currentDate()},
                          [&preparazione](int done, int total) { return preparazione.avanza(done, total); });
    }
    if (documento->cancelled())
        return;
    ReportDocument& document = *documento;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    document.preparePage(printer);
    QPrintPreviewDialog dialog(&printer, form.ownerWindow());
    dialog.setObjectName(QStringLiteral("AnteprimaStampa"));
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("Anteprima di stampa")
                                          : QStringLiteral("Anteprima di stampa - ") + title);
    // As large as a page wants, but inside the screen with its frame: on a small screen the
    // page footer and the dialog's edges stay in sight.
    QSize dimensione(1000, 760);
    const QWidget* sopra = form.ownerWindow();
    const QScreen* schermo =
        sopra && sopra->screen() ? sopra->screen() : QGuiApplication::primaryScreen();
    if (schermo)
        dimensione = dimensione.boundedTo(schermo->availableGeometry().size() - QSize(20, 50));
    dialog.resize(dimensione);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&document, &dialog, &form](QPrinter* target) {
        bool read = true;
        {
            Avanzamento avanzamento(document, &dialog);
            read = senzaEccezioni(form, &dialog, [&] { document.print(*target); });
        }
        // Annulla while the pages were prepared, or rows that could not be read, end the preview.
        if (!read || document.cancelled())
            QTimer::singleShot(0, &dialog, &QDialog::reject);
    });

    // Qt's preview prints to any printer; saving a PDF gets a button of its own, since the
    // print dialog of some systems offers no file output.
    if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(QStringLiteral("Salva PDF"));
        pdf->setObjectName(QStringLiteral("SalvaPdf"));
        pdf->setToolTip(QStringLiteral("Salva la stampa in un file PDF"));
        QObject::connect(pdf, &QAction::triggered, &dialog,
                         [&document, &form, &dialog, title] { salvaPdf(document, form, &dialog, title); });
    }
    form.messages().execDialog(dialog);
}

} // namespace vorp
