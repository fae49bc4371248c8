#include "db/BackupService.h"

#include "db/DbError.h"
#include "db/FbClient.h"
#include "db/InfoBuffer.h"
#include "db/ParameterBlock.h"


#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace velkora::db {

namespace {

// The largest piece of a stream sent to or asked of the service in one call: the lengths in the
// service's buffers have two bytes.
constexpr qsizetype kPezzo = 32000;
constexpr qsizetype kRisposta = 65000;

// One attachment to the service manager, detached by its destructor.
class Servizio
{
public:
    Servizio(const QString& nome, const QString& utente, const QString& password)
    {
        detail::ParameterBlock blocco(detail::ParameterBlock::Kind::ServiceAttach);
        blocco.text(isc_spb_user_name, utente).text(isc_spb_password, password);
        const QByteArray spb = blocco.block();
        const QByteArray nome8 = detail::engineText(nome);
        ISC_STATUS_ARRAY status{};
        isc_service_attach(status, static_cast<unsigned short>(nome8.size()), nome8.constData(),
                           &m_handle, static_cast<unsigned short>(spb.size()), spb.constData());
        detail::check(status);
    }
    ~Servizio()
    {
        ISC_STATUS_ARRAY status{};
        if (m_handle)
            isc_service_detach(status, &m_handle);
    }
    Servizio(const Servizio&) = delete;
    Servizio& operator=(const Servizio&) = delete;

    void avvia(const QByteArray& richiesta)
    {
        ISC_STATUS_ARRAY status{};
        isc_service_start(status, &m_handle, nullptr, static_cast<unsigned short>(richiesta.size()),
                          richiesta.constData());
        detail::check(status);
    }

    // Sends `invio` (may be empty) and asks for `voci`; the answer is left in `risposta`.
    // Waits until the service has finished its work (the database closed), polling.
    void attendiFine()
    {
        const QByteArray voce(1, static_cast<char>(isc_info_svc_running));
        std::vector<char> risposta(16);
        for (int i = 0; i < 6000; ++i) {
            chiedi(QByteArray(), voce, risposta);
            detail::InfoBuffer lettura(risposta.data(), static_cast<qsizetype>(risposta.size()));
            if (lettura.atEnd() || lettura.item() != isc_info_svc_running)
                return; // a service manager that does not tell
            if (lettura.fixed(4) == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void chiedi(const QByteArray& invio, const QByteArray& voci, std::vector<char>& risposta)
    {
        ISC_STATUS_ARRAY status{};
        isc_service_query(status, &m_handle, nullptr, static_cast<unsigned short>(invio.size()),
                          invio.isEmpty() ? nullptr : invio.constData(),
                          static_cast<unsigned short>(voci.size()), voci.constData(),
                          static_cast<unsigned short>(risposta.size()), risposta.data());
        detail::check(status);
    }

private:
    isc_svc_handle m_handle = 0;
};

[[noreturn]] void rispostaInattesa(unsigned char voce)
{
    throw DbLogicError(QStringLiteral("unexpected item %1 in the backup service's answer")
                           .arg(static_cast<int>(voce)));
}

// Walks the items of one answer of the service. The items that only say "ask again" are handled
// here; every other item goes to leggiVoce, which reads its value from the answer and says
// whether it asks for another round, or gives nothing for an item it does not know. True when
// the service has more to say.
bool leggiRisposta(const std::vector<char>& risposta,
                   const std::function<std::optional<bool>(unsigned char, detail::InfoBuffer&)>& leggiVoce)
{
    detail::InfoBuffer lettura(risposta.data(), static_cast<qsizetype>(risposta.size()));
    bool ancora = false;
    while (!lettura.atEnd()) {
        const unsigned char voce = lettura.item();
        switch (voce) {
        case isc_info_truncated:
        case isc_info_svc_timeout:
        case isc_info_data_not_ready:
            ancora = true;
            break;
        default: {
            const std::optional<bool> altro = leggiVoce(voce, lettura);
            if (!altro)
                rispostaInattesa(voce);
            ancora = ancora || *altro;
        }
        }
    }
    return ancora;
}

} // namespace

BackupService::BackupService(const QString& server, const QString& utente, const QString& password)
    : m_server(server), m_utente(utente), m_password(password)
{
}

QString BackupService::serviceName() const
{
    return m_server.isEmpty() ? QStringLiteral("service_mgr")
                              : m_server + QStringLiteral(":service_mgr");
}

void BackupService::backup(const QString& database, const Scrivi& scrivi) const
{
    Servizio servizio(serviceName(), m_utente, m_password);
    detail::ParameterBlock richiesta(detail::ParameterBlock::Kind::ServiceStart,
                                     isc_action_svc_backup);
    richiesta.text(isc_spb_dbname, database);
    // "stdout": the service hands the backup to this process instead of writing a file on its
    // own machine.
    richiesta.bytes(isc_spb_bkp_file, "stdout");
    servizio.avvia(richiesta.block());

    const QByteArray voci(1, static_cast<char>(isc_info_svc_to_eof));
    std::vector<char> risposta(kRisposta);
    for (;;) {
        servizio.chiedi(QByteArray(), voci, risposta);
        const bool ancora = leggiRisposta(
            risposta, [&](unsigned char voce, detail::InfoBuffer& lettura) -> std::optional<bool> {
                if (voce != isc_info_svc_to_eof)
                    return std::nullopt;
                const QByteArrayView dati = lettura.bytes();
                if (dati.isEmpty())
                    return false;
                scrivi(dati.data(), dati.size());
                return true;
            });
        if (!ancora)
            break;
    }
    servizio.attendiFine();
}

void BackupService::restore(const QString& database, const Leggi& leggi) const
{
    Servizio servizio(serviceName(), m_utente, m_password);
    detail::ParameterBlock richiesta(detail::ParameterBlock::Kind::ServiceStart,
                                     isc_action_svc_restore);
    richiesta.bytes(isc_spb_bkp_file, "stdin");
    richiesta.text(isc_spb_dbname, database);
    // Create only: an existing file is refused, never replaced.
    richiesta.integer(isc_spb_options, isc_spb_res_create);
    servizio.avvia(richiesta.block());

    QByteArray voci;
    voci += static_cast<char>(isc_info_svc_stdin);
    voci += static_cast<char>(isc_info_svc_line);
    std::vector<char> risposta(kRisposta);
    std::vector<char> pezzo(kPezzo);
    QByteArray invio;
    for (;;) {
        servizio.chiedi(invio, voci, risposta);
        invio.clear();
        quint32 richiesti = 0;
        const bool ancora = leggiRisposta(
            risposta, [&](unsigned char voce, detail::InfoBuffer& lettura) -> std::optional<bool> {
                switch (voce) {
                case isc_info_svc_stdin:
                    richiesti = lettura.fixed(4);
                    return false;
                case isc_info_svc_line:
                    // The service's own lines of progress: nothing to keep.
                    return !lettura.bytes().isEmpty();
                default:
                    return std::nullopt;
                }
            });
        if (richiesti > 0) {
            const qsizetype quanti =
                leggi(pezzo.data(), std::min<qsizetype>(richiesti, kPezzo));
            // An empty piece tells the service the stream has ended.
            detail::ParameterBlock dati(detail::ParameterBlock::Kind::ServiceSend);
            dati.bytes(isc_info_svc_line, QByteArrayView(pezzo.data(), quanti));
            invio = dati.block();
            continue;
        }
        if (!ancora)
            break;
    }
    servizio.attendiFine();
}

} // namespace velkora::db
