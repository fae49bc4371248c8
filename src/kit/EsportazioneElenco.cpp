#include "EsportazioneElenco.h"

#include <velkora/kit/Avanzamento.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>
#include <QUrl>
#include <velkora/TabXForm.h>
#include <velkora/platform/MessageService.h>

namespace velkora::kit {

namespace {

const QString kFiltroXlsx = QStringLiteral("Cartella di lavoro Excel (*.xlsx)");
const QString kFiltroCsv = QStringLiteral("File CSV (*.csv)");

} // namespace

std::vector<ColonnaVista> colonneVista(const std::vector<ColonnaArchivio>& colonne,
                                       const QTableView& griglia)
{
    std::vector<ColonnaVista> vista;
    for (size_t i = 0; i < colonne.size(); ++i) {
        const ColonnaArchivio& c = colonne[i];
        ColonnaVista v;
        v.colonna = c.colonna;
        v.titolo = c.etichetta;
        v.tipo = c.tipo == ColonnaArchivio::Tipo::Testo ? ColonnaVista::Tipo::Testo
                                                        : ColonnaVista::Tipo::Numero;
        v.decimali = c.tipo == ColonnaArchivio::Tipo::Decimale ? c.decimali : 0;
        // The last column stretches to the window's edge: its own width is the one it was given.
        const bool stirata =
            i + 1 == colonne.size() && griglia.horizontalHeader()->stretchLastSection();
        const int larghezza = griglia.columnWidth(static_cast<int>(i));
        v.larghezza = larghezza > 0 && !stirata ? larghezza : c.larghezza;
        vista.push_back(v);
    }
    return vista;
}

void esportaElenco(QWidget& finestra, TTabXForm& tabX, const QString& titolo,
                   const std::vector<ColonnaEsportazione>& colonne,
                   const std::function<std::optional<SorgenteEsportazione>()>& sorgente)
{
    QFileDialog scelta(&finestra, QStringLiteral("Esporta l'elenco"));
    scelta.setObjectName(QStringLiteral("SceltaEsportazione"));
    scelta.setAcceptMode(QFileDialog::AcceptSave);
    scelta.setNameFilters({kFiltroXlsx, kFiltroCsv});
    scelta.setDefaultSuffix(QStringLiteral("xlsx"));
    scelta.selectFile(titolo + QStringLiteral(".xlsx"));
    QObject::connect(&scelta, &QFileDialog::filterSelected, &scelta, [&scelta](const QString& f) {
        scelta.setDefaultSuffix(f == kFiltroCsv ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    });
    if (tabX.messages().execDialog(scelta) != QDialog::Accepted || scelta.selectedFiles().isEmpty())
        return;
    const QString file = scelta.selectedFiles().constFirst();
    // The file's own ending decides, whatever the filter shown: a name typed with ".csv" is CSV.
    const bool csv = QFileInfo(file).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
    std::optional<SorgenteEsportazione> righe = sorgente();
    if (!righe)
        return;

    QString errore;
    EsitoEsportazione esito;
    {
        Avanzamento avanzamento(&finestra, QStringLiteral("Esportazione dell'elenco in corso..."));
        const AvanzamentoEsportazione passo = [&avanzamento](qsizetype fatte, qsizetype totale) {
            return avanzamento.avanza(fatte, totale);
        };
        esito = csv ? scriviCsv(file, colonne, *righe, &errore, passo)
                    : scriviXlsx(file, titolo, colonne, *righe, &errore, passo);
    }
    switch (esito) {
    case EsitoEsportazione::Annullato:
        return; // the user stopped it, or the rows could not be read: the file is as it was
    case EsitoEsportazione::Errore:
        tabX.messages().error(
            QStringLiteral("Impossibile scrivere il file: l'elenco non è stato esportato."), errore,
            &finestra);
        return;
    case EsitoEsportazione::Scritto:
        break;
    }
    if (!tabX.messages().confirm(QStringLiteral("L'elenco è stato esportato nel file %1.\n"
                                                "Aprirlo ora?")
                                     .arg(QDir::toNativeSeparators(file)),
                                 &finestra))
        return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        tabX.messages().warning(QStringLiteral("Il file è stato esportato ma non si è potuto "
                                               "aprire: nessun programma del sistema lo apre."),
                                QDir::toNativeSeparators(file), &finestra);
}

} // namespace velkora::kit
