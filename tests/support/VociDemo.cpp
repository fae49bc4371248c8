#include "support/VociDemo.h"

#include "TestPaths.h"
#include "data/VociModulo.h"

#include <QDir>

namespace velkora::test {

void installaVociDemo(db::Database& database)
{
    const QDir programma(QString::fromUtf8(kProgramDir));
    for (const QString& nome : programma.entryList({QStringLiteral("*.voci")}, QDir::Files, QDir::Name))
        data::installaVoci(database, data::leggiDescrizioneModulo(programma.filePath(nome)));
}

} // namespace velkora::test
