// The progress of a long piece of work of a window: nothing for short work, the dialog once the
// work is seen to take more than about a second, and its Annulla stops the work where it is.
#include <velkora/kit/Avanzamento.h>

#include <QAbstractButton>
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using velkora::kit::Avanzamento;

namespace {

QProgressDialog* dialogo(QWidget& finestra)
{
    return finestra.findChild<QProgressDialog*>(QStringLiteral("Avanzamento"));
}

TEST(AvanzamentoTest, ShortWorkShowsNothing)
{
    QWidget finestra;
    finestra.show();
    Avanzamento avanzamento(&finestra, QStringLiteral("Esportazione dell'elenco in corso..."));
    for (int i = 0; i <= 100; ++i)
        EXPECT_TRUE(avanzamento.avanza(i, 100));
    ASSERT_NE(dialogo(finestra), nullptr);
    EXPECT_FALSE(dialogo(finestra)->isVisible());
}

TEST(AvanzamentoTest, LongWorkShowsTheDialogAndAnnullaStopsIt)
{
    QWidget finestra;
    finestra.show();
    Avanzamento avanzamento(&finestra, QStringLiteral("Esportazione dell'elenco in corso..."));
    bool visto = false;
    // Once the dialog shows, the user presses its Annulla, as the events of the window are
    // handled between the steps of the work.
    QTimer premi;
    QObject::connect(&premi, &QTimer::timeout, [&] {
        QProgressDialog* d = dialogo(finestra);
        if (!d || !d->isVisible())
            return;
        visto = true;
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("Annulla"))
                b->click();
        }
    });
    premi.start(20);
    int fatte = 0;
    // Four seconds of work in steps of 10 ms.
    for (; fatte < 400; ++fatte) {
        QThread::msleep(10);
        if (!avanzamento.avanza(fatte, 400))
            break;
    }
    EXPECT_TRUE(visto);
    EXPECT_TRUE(avanzamento.annullato());
    EXPECT_LT(fatte, 400) << "the work went on after Annulla";
}

} // namespace
