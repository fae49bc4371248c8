// An example module, built outside the Velkora tree against the installed SDK: the work orders
// of the company, in a table of its own in the archive of the user's company. The menu items
// "Elenco commesse" and "Nuova commessa" (Commesse.voci) call the two exports below; each opens
// the kit's window of an archive table (search, grid, fields, Nuovo, Salva, Stampa, Esporta) or
// brings forward the one open, and returns at once.
//
// The module uses only the public headers of include/velkora, as any module does: the data form
// (TTabXForm) for the user and his parameters, the kit for the archive and the window, the
// barrier around each export.

#include <velkora/EntryPoints.h>
#include <velkora/TabXForm.h>
#include <velkora/kit/ArchivioDitta.h>
#include <velkora/kit/Barriera.h>
#include <velkora/kit/FinestraArchivio.h>

#include <vector>

using namespace velkora;

namespace {

using kit::ColonnaArchivio;

const QString kTabella = QStringLiteral("COMMESSE");
const QString kGeneratore = QStringLiteral("CODICECOMMESSECOUNTER");

const kit::DescrizioneArchivio& commesse()
{
    static const kit::DescrizioneArchivio descrizione{
        kTabella,
        kGeneratore,
        QStringLiteral("Elenco commesse"),
        QStringLiteral("TCommesseForm"),
        QStringLiteral("COMMESSE"),
        41, // project code of the window's stored place
        1,  // situation code
        {QStringLiteral("commessa"), QStringLiteral("commesse")},
        QStringLiteral("ElencoCommesse"),
        QStringLiteral("CODICE"),
        QStringLiteral("descrizione, cliente, stato..."),
        {
            {QStringLiteral("CODICE"), QStringLiteral("Numero"), 60, 0, ColonnaArchivio::Tipo::Intero},
            {QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"), 260, 80},
            {QStringLiteral("CLIENTE"), QStringLiteral("Cliente"), 180, 60},
            {QStringLiteral("STATO"), QStringLiteral("Stato"), 90, 20},
            {QStringLiteral("ORE"), QStringLiteral("Ore previste"), 90, 0,
             ColonnaArchivio::Tipo::Decimale, 2},
            {QStringLiteral("IMPORTO"), QStringLiteral("Importo"), 110, 0,
             ColonnaArchivio::Tipo::Decimale, 2},
        }};
    return descrizione;
}

// What the module needs in the archive, each created when missing: the table of the work orders
// and the generator of their numbers.
struct Oggetto
{
    QString verifica; // counts the rows of the catalogue that name it
    QString nome;
    QString creazione;
};

const std::vector<Oggetto>& oggetti()
{
    static const std::vector<Oggetto> elenco{
        {QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NOME"),
         kTabella,
         QStringLiteral("CREATE TABLE COMMESSE ("
                        " CODICE INTEGER NOT NULL PRIMARY KEY,"
                        " DESCRIZIONE VARCHAR(80),"
                        " CLIENTE VARCHAR(60),"
                        " STATO VARCHAR(20),"
                        " ORE NUMERIC(9, 2),"
                        " IMPORTO NUMERIC(15, 2))")},
        {QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :NOME"),
         kGeneratore, QStringLiteral("CREATE SEQUENCE CODICECOMMESSECOUNTER")},
    };
    return elenco;
}

bool presente(db::Database& archivio, const Oggetto& oggetto)
{
    db::Transaction lettura(&archivio);
    db::Query query(&archivio, &lettura);
    query.add(oggetto.verifica);
    query.setParam(QStringLiteral("NOME"), oggetto.nome);
    query.open();
    const bool trovato = query.asInteger(0) > 0;
    lettura.rollback();
    return trovato;
}

// The archive of the user's company gets the module's table the first time the module opens
// there. The archive is reached as the kit's window reaches it: the user made current on a data
// form of the module's own, the parameter "ArchivioDitta" of his company read with him, the
// form's first general connection attached to the file it names. False when the archive
// cannot be opened (a box has said why); a statement that fails goes to the barrier.
bool preparaArchivio(qint32 numUser)
{
    TTabXForm tabX(nullptr, 0);
    const QString valore =
        tabX.SetUserPerNumConParametro(numUser, QString::fromLatin1(kit::kParametroArchivio));
    if (!kit::apriArchivio(tabX, valore))
        return false;
    db::Database& archivio = tabX.IBDatabase1;
    for (const Oggetto& oggetto : oggetti()) {
        if (presente(archivio, oggetto))
            continue;
        try {
            // Data definition runs in a transaction of its own, committed at once.
            archivio.executeImmediate(oggetto.creazione);
        } catch (const db::DbError&) {
            // Another workstation may have created it meanwhile: only then is all well.
            if (!presente(archivio, oggetto))
                throw;
        }
    }
    return true;
}

const QString kErrore = QStringLiteral("Errore interno: impossibile aprire l'elenco delle commesse");

} // namespace

VELKORA_EXPORT void VELKORA_CALL ShowCommesseFormX(std::int32_t numUser, std::int32_t idFinestra)
{
    kit::eseguiProtetto(kErrore, [&] {
        if (preparaArchivio(numUser))
            kit::apriFinestraArchivio(commesse(), numUser, idFinestra);
    });
}

// The list with a new work order ready for its data.
VELKORA_EXPORT void VELKORA_CALL ShowNuovaCommessaFormX(std::int32_t numUser,
                                                        std::int32_t idFinestra)
{
    kit::eseguiProtetto(kErrore, [&] {
        if (!preparaArchivio(numUser))
            return;
        if (auto* finestra = kit::apriFinestraArchivio(commesse(), numUser, idFinestra))
            finestra->NuovoClick();
    });
}
