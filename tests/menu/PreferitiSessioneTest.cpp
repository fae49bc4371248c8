// The favourites of the user logged in, without the main window: changed in his parameter set,
// read back in the order added, and offered only while the menus hold the item.

#include "data/TabX.h"
#include "db/SqlText.h"
#include "menu/CatalogoProgetto.h"
#include "menu/IndiceMenu.h"
#include "menu/PreferitiSessione.h"
#include "support/ProgramFolder.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using namespace velkora;

namespace {

RigaCatalogo riga(qint32 menu, qint32 livello, qint32 prec, const char* descrizione)
{
    RigaCatalogo r;
    r.programma = 1;
    r.riga.menu = menu;
    r.riga.livelloNull = false;
    r.riga.livello = livello;
    r.riga.precNull = prec == 0;
    r.riga.menuPrec = prec;
    r.riga.descrizione = QString::fromUtf8(descrizione);
    r.riga.livello2 = QStringLiteral("0");
    r.visibile = true;
    return r;
}

class PreferitiSessioneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.installUserDatabase();
        form = std::make_unique<TTabXForm>(nullptr, 0, folder.environment());
        form->NumUser = 7;
        form->NomeUser = QStringLiteral("Rossi");
        form->DittaCorrente = QStringLiteral("ALFA");
        test::exec(form->IBDatabaseUser,
                   QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES "
                                  "(7, 'Rossi', 'ALFA')"));
    }

    // "Vendite" with "Documenti" over "Fatture" and "Note di credito".
    IndiceMenu indice(bool conNote = true) const
    {
        std::vector<RigaCatalogo> righe = {riga(10, 0, 0, "Documenti"), riga(20, 1, 10, "Fatture")};
        if (conNote)
            righe.push_back(riga(30, 1, 10, "Note di credito"));
        return IndiceMenu::costruisci({{1, QStringLiteral("Vendite"), 4}}, righe,
                                      [](const QString& d) { return d; });
    }

    test::ProgramFolder folder;
    std::unique_ptr<TTabXForm> form;
};

TEST_F(PreferitiSessioneTest, ChangesGoToTheParameterSetAndComeBackInTheOrderAdded)
{
    const IndiceMenu menu = indice();
    PreferitiSessione preferiti;
    PreferitiSessione::cambia(form->parametri(), menu, 1, 30, true);
    PreferitiSessione::cambia(form->parametri(), menu, 1, 20, true);
    // An item the menus do not hold is stored without a caption.
    PreferitiSessione::cambia(form->parametri(), menu, 1, 99, true);
    // Not read again until asked.
    EXPECT_TRUE(preferiti.elenco().empty());

    preferiti.leggi(form->parametri());
    ASSERT_EQ(preferiti.elenco().size(), 3u);
    EXPECT_EQ(preferiti.elenco()[0].menu, 30);
    EXPECT_EQ(preferiti.elenco()[0].didascalia, QStringLiteral("Note di credito"));
    EXPECT_EQ(preferiti.elenco()[1].menu, 20);
    EXPECT_EQ(preferiti.elenco()[2].didascalia, QString());
    EXPECT_TRUE(preferiti.contiene(1, 20));
    EXPECT_FALSE(preferiti.contiene(2, 20));

    // Added again, an item moves to the end; removed, it goes.
    PreferitiSessione::cambia(form->parametri(), menu, 1, 30, true);
    PreferitiSessione::cambia(form->parametri(), menu, 1, 99, false);
    preferiti.leggi(form->parametri());
    ASSERT_EQ(preferiti.elenco().size(), 2u);
    EXPECT_EQ(preferiti.elenco()[0].menu, 20);
    EXPECT_EQ(preferiti.elenco()[1].menu, 30);

    preferiti.svuota();
    EXPECT_FALSE(preferiti.contiene(1, 20));
}

TEST_F(PreferitiSessioneTest, OnlyItemsStillInTheMenusAreOffered)
{
    PreferitiSessione preferiti;
    for (const qint32 voce : {30, 20, 99})
        PreferitiSessione::cambia(form->parametri(), indice(), 1, voce, true);
    preferiti.leggi(form->parametri());

    const auto voci = preferiti.voci(indice());
    ASSERT_EQ(voci.size(), 2u);
    EXPECT_EQ(voci[0].menu, 30);
    EXPECT_EQ(voci[0].didascalia, QStringLiteral("Note di credito"));
    EXPECT_TRUE(voci[0].percorso.contains(QStringLiteral("Documenti"))) << voci[0].percorso.toStdString();
    EXPECT_EQ(voci[0].immagine, 4);
    EXPECT_EQ(voci[1].menu, 20);

    // "Note di credito" gone from the menus: not offered, still stored.
    const auto senzaNote = preferiti.voci(indice(false));
    ASSERT_EQ(senzaNote.size(), 1u);
    EXPECT_EQ(senzaNote[0].menu, 20);
    EXPECT_TRUE(preferiti.contiene(1, 30));
}

} // namespace
