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
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <deque>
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

// A long piece of work on the report shows its progress with Annulla while the document is told
// of it.
class Avanzamento
{
public:
    Avanzamento(ReportDocument& document, QWidget* parent, const QString& testo)
        : m_document(document)
        , m_dialog(parent, testo)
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

const QString kPreparazione = QStringLiteral("Preparazione della stampa in corso...");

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

// The sheet the preview shows: the picture of the current page, centred on a grey ground with
// a thin shadow, drawn as it was rendered (a page is rendered only when it is asked for).
class Foglio : public QWidget
{
public:
    explicit Foglio(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("PaginaAnteprima"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    static constexpr int kBordo = 12;

    // The image of the page shown at `dimensione` in the widget's own units (the image itself
    // can be finer, on a screen of more pixels than units).
    void mostra(const QImage& immagine, const QSize& dimensione)
    {
        m_immagine = immagine;
        m_dimensione = dimensione;
        update();
    }
    void dimensiona(const QSize& dimensione, const QSize& spazio)
    {
        m_dimensione = dimensione;
        setFixedSize(std::max(spazio.width(), dimensione.width() + 2 * kBordo),
                     std::max(spazio.height(), dimensione.height() + 2 * kBordo));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const QRect pagina(QPoint((width() - m_dimensione.width()) / 2, kBordo), m_dimensione);
        p.fillRect(pagina.translated(3, 3), QColor(0, 0, 0, 90));
        if (m_immagine.isNull()) {
            p.fillRect(pagina, Qt::white);
            return;
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(pagina, m_immagine);
    }

private:
    QImage m_immagine;
    QSize m_dimensione{1, 1};
};

// The print preview: one page at a time, rendered from the report when it is shown (the
// current one and the last few seen are kept), so that a report of any length takes the memory
// of a few pages. Printing and saving a PDF go through every page as the report prints them.
class FinestraAnteprima : public QDialog
{
public:
    FinestraAnteprima(ReportDocument& document, velkora::TTabXForm& form, const QString& titolo,
                      QWidget* parent)
        : QDialog(parent)
        , m_document(document)
        , m_form(form)
        , m_titolo(titolo)
        , m_pagine(std::max(1, document.pageCount()))
    {
        setObjectName(QStringLiteral("AnteprimaStampa"));
        setWindowTitle(titolo.isEmpty() ? QStringLiteral("Anteprima di stampa")
                                        : QStringLiteral("Anteprima di stampa - ") + titolo);
        const QPageLayout foglio = document.pageLayout();
        m_proporzione = static_cast<double>(foglio.fullRectPoints().height()) / std::max(1, foglio.fullRectPoints().width());
        m_larghezzaReale = foglio.fullRectPoints().width();

        auto* barra = new QToolBar(this);
        barra->setObjectName(QStringLiteral("BarraAnteprima"));
        barra->setIconSize(QSize(24, 24));
        auto azione = [this, barra](const char* nome, const QString& testo, const char* icona,
                                    const QKeySequence& tasto, auto fatto) {
            QAction* a = barra->addAction(testo);
            a->setObjectName(QString::fromLatin1(nome));
            a->setToolTip(testo);
            const QIcon i(QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/%1-24.png")
                              .arg(QString::fromLatin1(icona)));
            if (icona[0] && !i.pixmap(24, 24).isNull())
                a->setIcon(i);
            if (!tasto.isEmpty())
                a->setShortcut(tasto);
            QObject::connect(a, &QAction::triggered, this, fatto);
            return a;
        };
        m_adattaLarghezza = azione("AdattaLarghezza", QStringLiteral("Adatta alla larghezza"), "zoom-fit-width",
                                   QKeySequence(), [this] { zoom(Zoom::Larghezza); });
        m_adattaPagina = azione("AdattaPagina", QStringLiteral("Adatta alla pagina"), "zoom-fit-page",
                                QKeySequence(), [this] { zoom(Zoom::Pagina); });
        m_adattaLarghezza->setCheckable(true);
        m_adattaPagina->setCheckable(true);
        azione("Riduci", QStringLiteral("Riduci"), "zoom-out", QKeySequence::ZoomOut,
               [this] { ingrandisci(1 / 1.25); });
        azione("Ingrandisci", QStringLiteral("Ingrandisci"), "zoom-in", QKeySequence::ZoomIn,
               [this] { ingrandisci(1.25); });
        barra->addSeparator();
        m_prima = azione("PrimaPagina", QStringLiteral("Prima pagina"), "go-first",
                         QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { vaiA(0); });
        m_precedente = azione("PaginaPrecedente", QStringLiteral("Pagina precedente"), "go-previous",
                              QKeySequence(Qt::Key_PageUp), [this] { vaiA(m_pagina - 1); });
        m_numero = new QSpinBox(barra);
        m_numero->setObjectName(QStringLiteral("NumeroPagina"));
        m_numero->setRange(1, m_pagine);
        m_numero->setKeyboardTracking(false);
        m_numero->setButtonSymbols(QAbstractSpinBox::NoButtons);
        m_numero->setAlignment(Qt::AlignRight);
        m_numero->setMinimumWidth(m_numero->fontMetrics().horizontalAdvance(QString::number(m_pagine)) + 24);
        barra->addWidget(m_numero);
        QObject::connect(m_numero, &QSpinBox::valueChanged, this, [this](int n) { vaiA(n - 1); });
        auto* totale = new QLabel(QStringLiteral(" di %1 ").arg(m_pagine), barra);
        totale->setObjectName(QStringLiteral("TotalePagine"));
        barra->addWidget(totale);
        m_successiva = azione("PaginaSuccessiva", QStringLiteral("Pagina successiva"), "go-next",
                              QKeySequence(Qt::Key_PageDown), [this] { vaiA(m_pagina + 1); });
        m_ultima = azione("UltimaPagina", QStringLiteral("Ultima pagina"), "go-last",
                          QKeySequence(Qt::CTRL | Qt::Key_End), [this] { vaiA(m_pagine - 1); });
        barra->addSeparator();
        azione("Stampa", QStringLiteral("Stampa"), "printer", QKeySequence::Print, [this] { stampa(); });
        // Saving a PDF has a button of its own, since the print dialog of some systems offers no
        // file output.
        QAction* pdf = azione("SalvaPdf", QStringLiteral("Salva PDF"), "", QKeySequence(), [this] { salvaPdf(); });
        pdf->setToolTip(QStringLiteral("Salva la stampa in un file PDF"));

        m_area = new QScrollArea(this);
        m_area->setObjectName(QStringLiteral("AreaAnteprima"));
        m_area->setAlignment(Qt::AlignCenter);
        m_area->setBackgroundRole(QPalette::Dark);
        m_foglio = new Foglio(m_area);
        m_area->setWidget(m_foglio);
        m_area->viewport()->installEventFilter(this);

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(barra);
        layout->addWidget(m_area, 1);

        // Every change asks for the page once the events of the moment are handled: a resize and
        // a key pressed together render it once.
        m_disegno.setSingleShot(true);
        m_disegno.setInterval(0);
        QObject::connect(&m_disegno, &QTimer::timeout, this, [this] { prepara(); });
        zoom(Zoom::Pagina);
    }

    int pagina() const { return m_pagina; }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (oggetto == m_area->viewport() && evento->type() == QEvent::Resize)
            richiedi();
        return QDialog::eventFilter(oggetto, evento);
    }

private:
    enum class Zoom { Larghezza, Pagina, Fisso };

    struct Pronta
    {
        int pagina;
        int larghezza;
        QImage immagine;
    };

    void zoom(Zoom modo)
    {
        if (modo != Zoom::Fisso)
            m_zoom = modo;
        m_adattaLarghezza->setChecked(m_zoom == Zoom::Larghezza);
        m_adattaPagina->setChecked(m_zoom == Zoom::Pagina);
        richiedi();
    }

    void ingrandisci(double fattore)
    {
        // From the size shown now; 100% is the paper's own size on the screen.
        const double reale = m_larghezzaReale * logicalDpiX() / 72.0;
        m_scala = std::clamp(larghezza() * fattore / reale, 0.1, 5.0);
        m_zoom = Zoom::Fisso;
        zoom(m_zoom);
    }

    // The width the sheet takes in the view, in the widget's units.
    int larghezza() const
    {
        const QSize spazio = m_area->viewport()->size() - QSize(2 * Foglio::kBordo, 2 * Foglio::kBordo);
        switch (m_zoom) {
        case Zoom::Larghezza:
            return std::max(50, spazio.width());
        case Zoom::Pagina:
            return std::max(50, std::min(spazio.width(), static_cast<int>(spazio.height() / m_proporzione)));
        case Zoom::Fisso:
            break;
        }
        return std::max(50, static_cast<int>(m_larghezzaReale * logicalDpiX() / 72.0 * m_scala));
    }

    void vaiA(int pagina)
    {
        pagina = std::clamp(pagina, 0, m_pagine - 1);
        if (pagina == m_pagina && !m_pronte.empty())
            return;
        m_pagina = pagina;
        // Another page is read from its top.
        m_area->verticalScrollBar()->setValue(0);
        aggiornaComandi();
        richiedi();
    }

    void aggiornaComandi()
    {
        const QSignalBlocker fermo(m_numero);
        m_numero->setValue(m_pagina + 1);
        m_prima->setEnabled(m_pagina > 0);
        m_precedente->setEnabled(m_pagina > 0);
        m_successiva->setEnabled(m_pagina + 1 < m_pagine);
        m_ultima->setEnabled(m_pagina + 1 < m_pagine);
    }

    void richiedi()
    {
        m_disegno.start();
    }

    // Shows the current page at the current size, rendering it when it was not rendered yet.
    // While a page renders (the rows before it read again) the window keeps painting; a page
    // asked for meanwhile is rendered after it.
    void prepara()
    {
        if (m_occupata) {
            m_ancora = true;
            return;
        }
        const int w = larghezza();
        const QSize dimensione(w, std::max(1, static_cast<int>(w * m_proporzione)));
        m_foglio->dimensiona(dimensione, m_area->viewport()->size());
        const double rapporto = devicePixelRatioF();
        const int pixel = std::max(1, static_cast<int>(w * rapporto));
        for (const Pronta& p : m_pronte) {
            if (p.pagina == m_pagina && p.larghezza == pixel) {
                m_mostrata = m_pagina;
                m_foglio->mostra(p.immagine, dimensione);
                return;
            }
        }
        const int pagina = m_pagina;
        QImage immagine;
        bool letta = true;
        {
            m_occupata = true;
            Avanzamento avanzamento(m_document, this, QStringLiteral("Preparazione della pagina in corso..."));
            letta = senzaEccezioni(m_form, this, [&] { immagine = m_document.renderPage(pagina, pixel); });
            m_occupata = false;
        }
        if (!letta || (immagine.isNull() && !m_document.cancelled())) {
            // The rows cannot be read: nothing more can be shown.
            QTimer::singleShot(0, this, &QDialog::reject);
            return;
        }
        if (immagine.isNull()) {
            // Annulla while the rows before the page were read: the page shown before stays.
            m_ancora = false;
            if (m_mostrata >= 0 && m_mostrata != m_pagina) {
                m_pagina = m_mostrata;
                aggiornaComandi();
            }
            return;
        }
        m_pronte.push_front({pagina, pixel, immagine});
        // The pages kept: the current one and the two seen last (going back and forth).
        while (m_pronte.size() > 3)
            m_pronte.pop_back();
        if (m_ancora || pagina != m_pagina) {
            m_ancora = false;
            richiedi();
        }
        if (pagina == m_pagina) {
            m_mostrata = pagina;
            m_foglio->mostra(immagine, dimensione);
        }
    }

    // The document does one piece of work at a time: while it prints or writes a PDF (the
    // window still painting and resized meanwhile), a page asked for is drawn after it.
    class Occupata
    {
    public:
        explicit Occupata(FinestraAnteprima& finestra)
            : m_finestra(finestra)
        {
            m_finestra.m_occupata = true;
        }
        ~Occupata()
        {
            m_finestra.m_occupata = false;
            if (m_finestra.m_ancora) {
                m_finestra.m_ancora = false;
                m_finestra.richiedi();
            }
        }
        Occupata(const Occupata&) = delete;
        Occupata& operator=(const Occupata&) = delete;

    private:
        FinestraAnteprima& m_finestra;
    };

    void stampa()
    {
        QPrinter printer(QPrinter::HighResolution);
        // At the resolution of the preview's layout: the pages break where the preview shows.
        printer.setResolution(ReportDocument::kResolution);
        printer.setDocName(m_titolo);
        m_document.preparePage(printer);
        QPrintDialog scelta(&printer, this);
        scelta.setWindowTitle(QStringLiteral("Stampa"));
        if (m_form.messages().execDialog(scelta) != QDialog::Accepted)
            return;
        int pagine = 0;
        bool letta = true;
        {
            const Occupata occupata(*this);
            Avanzamento avanzamento(m_document, this, kPreparazione);
            letta = senzaEccezioni(m_form, this, [&] { pagine = m_document.print(printer); });
        }
        if (letta && pagine == 0 && !m_document.cancelled())
            m_form.messages().error(QStringLiteral("Impossibile stampare il documento"), printer.printerName(), this);
    }

    void salvaPdf()
    {
        QFileDialog chooser(this, QStringLiteral("Salva la stampa in PDF"));
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setNameFilter(QStringLiteral("Documenti PDF (*.pdf)"));
        chooser.setDefaultSuffix(QStringLiteral("pdf"));
        chooser.selectFile(m_titolo.isEmpty() ? QStringLiteral("stampa.pdf") : m_titolo + QStringLiteral(".pdf"));
        if (m_form.messages().execDialog(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
            return;
        const QString file = chooser.selectedFiles().constFirst();
        bool written = false;
        bool read = true;
        {
            const Occupata occupata(*this);
            Avanzamento avanzamento(m_document, this, kPreparazione);
            read = senzaEccezioni(m_form, this, [&] { written = m_document.writePdf(file); });
        }
        // Cancelled by the user: the file is as it was, and nothing needs saying.
        if (read && !written && !m_document.cancelled())
            m_form.messages().error(QStringLiteral("Impossibile scrivere il file PDF"), file, this);
    }

    ReportDocument& m_document;
    velkora::TTabXForm& m_form;
    const QString m_titolo;
    const int m_pagine;
    double m_proporzione = 1.414;
    double m_larghezzaReale = 595;
    Zoom m_zoom = Zoom::Pagina;
    double m_scala = 1;
    int m_pagina = 0;
    int m_mostrata = -1;
    bool m_occupata = false;
    bool m_ancora = false;
    std::deque<Pronta> m_pronte;
    QTimer m_disegno;
    QScrollArea* m_area = nullptr;
    Foglio* m_foglio = nullptr;
    QAction* m_adattaLarghezza = nullptr;
    QAction* m_adattaPagina = nullptr;
    QAction* m_prima = nullptr;
    QAction* m_precedente = nullptr;
    QAction* m_successiva = nullptr;
    QAction* m_ultima = nullptr;
    QSpinBox* m_numero = nullptr;
};

} // namespace

void MostraAnteprima(const ReportTable& table, velkora::TTabXForm& form)
{
    const QString title = parametro(form, velkora::kPrintTitleParameter);
    const QString report = parametro(form, velkora::kPrintReportParameter);
    // The columns of the window that prints, when it described them.
    QString colonne;
    form.GetM(QString::fromLatin1(velkora::kit::kParametroColonneStampa), colonne);
    // The rows are walked before the preview shows (a long list read from the database takes a
    // while): once for the totals, once more for where the pages break. The progress shows, and
    // Annulla ends the print there.
    std::optional<ReportDocument> documento;
    {
        velkora::kit::Avanzamento preparazione(form.ownerWindow(), kPreparazione);
        documento.emplace(table,
                          ReportLayout::load(form.programFolder(), report, table,
                                             velkora::kit::colonneVistaDaTesto(colonne)),
                          ReportHeader{title, form.DittaCorrente, QDate::currentDate()},
                          [&preparazione](int done, int total) { return preparazione.avanza(done, total); });
    }
    if (documento->cancelled())
        return;
    ReportDocument& document = *documento;
    bool read = true;
    int pages = 0;
    {
        Avanzamento avanzamento(document, form.ownerWindow(), kPreparazione);
        read = senzaEccezioni(form, form.ownerWindow(), [&] { pages = document.paginate(); });
    }
    if (!read || pages == 0)
        return;

    FinestraAnteprima dialog(document, form, title, form.ownerWindow());
    // As large as a page wants, but inside the screen with its frame: on a small screen the
    // page footer and the dialog's edges stay in sight.
    QSize dimensione(1000, 760);
    const QWidget* sopra = form.ownerWindow();
    const QScreen* schermo =
        sopra && sopra->screen() ? sopra->screen() : QGuiApplication::primaryScreen();
    if (schermo)
        dimensione = dimensione.boundedTo(schermo->availableGeometry().size() - QSize(20, 50));
    dialog.resize(dimensione);
    form.messages().execDialog(dialog);
}

} // namespace vorp
