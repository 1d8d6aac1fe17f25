#include "arquivo/consultas.h"

#include "arquivo/consultas_local.h"
#include "compartilhado/arquivo_compartilhado.h"
#include "compartilhado/consultas_servidor.h"
#include "compartilhado/fila_de_envio.h"
#include "formato/linhas_consulta.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>

namespace Consultas {

namespace {

struct Estado {
    quint64 geracao = 0;
    QElapsedTimer configLida;
    int intervaloDaConfig = 2000;
};

Estado &estado()
{
    static Estado e;
    return e;
}

bool mesmaConfig(const ConsultaCredito::Config &a, const ConsultaCredito::Config &b)
{
    return a.operador == b.operador && a.produtoPf == b.produtoPf && a.produtoPj == b.produtoPj
        && a.ambiente == b.ambiente;
}

// The first counter that connects brings its settings; from then on the server's are everyone's.
void combinarConfig(QSqlDatabase servidor)
{
    ConsultaCredito::Config doServidor;
    bool existe = false;
    if (!LinhasConsulta::lerConfig(servidor, &doServidor, &existe))
        return;
    if (existe) {
        salvarConfigNesteComputador(doServidor);
    } else {
        const ConsultaCredito::Config daqui = configNesteComputador();
        if (!daqui.operador.isEmpty() || !daqui.produtoPf.isEmpty() || !daqui.produtoPj.isEmpty())
            LinhasConsulta::salvarConfig(servidor, daqui, nullptr);
    }
    estado().configLida.start();
}

// The server's settings copied to this computer's file, at most once per interval.
void atualizarConfig()
{
    Estado &e = estado();
    if (!ArquivoCompartilhado::noAr() || (e.configLida.isValid() && e.configLida.elapsed() < e.intervaloDaConfig))
        return;
    ConsultaCredito::Config doServidor;
    bool existe = false;
    if (!LinhasConsulta::lerConfig(ArquivoCompartilhado::servidor(), &doServidor, &existe)) {
        ArquivoCompartilhado::falhou(QSqlError());
        return;
    }
    e.configLida.start();
    if (existe && !mesmaConfig(configNesteComputador(), doServidor))
        salvarConfigNesteComputador(doServidor);
}

// The connection knows nothing of consultations or settings: it tells the door when it enters the server and
// when a list read before no longer holds.
const bool g_ouvindo = [] {
    ArquivoCompartilhado::Ouvinte ouvinte;
    ouvinte.entrou = combinarConfig;
    ouvinte.listaInvalida = [] { ++estado().geracao; };
    ArquivoCompartilhado::definirOuvinte(ouvinte);
    return true;
}();

} // namespace

ConsultaCredito::Config config()
{
    atualizarConfig();
    return configNesteComputador();
}

bool salvarConfig(const ConsultaCredito::Config &config, QString *erro)
{
    if (ArquivoCompartilhado::ligado()) {
        // Every counter consults with the same operator: the change goes to the server or nowhere.
        if (!ArquivoCompartilhado::noAr()) {
            if (erro)
                *erro = QStringLiteral("O arquivo compartilhado está fora do ar. As configurações do SPC valem para "
                                       "todos os balcões e só podem ser trocadas com ele no ar.");
            return false;
        }
        if (!LinhasConsulta::salvarConfig(ArquivoCompartilhado::servidor(), config, erro)) {
            ArquivoCompartilhado::falhou(QSqlError());
            return false;
        }
    }
    return salvarConfigNesteComputador(config, erro);
}

ConsultaCredito::Config configNesteComputador()
{
    ConsultaCredito::Config c;
    c.operador = QStringLiteral("");
    c.produtoPf = QStringLiteral("");
    c.produtoPj = QStringLiteral("");
    bool existe = false;
    ConsultasLocal::lerConfig(&c, &existe);
    return c;
}

bool salvarConfigNesteComputador(const ConsultaCredito::Config &config, QString *erro)
{
    return ConsultasLocal::salvarConfig(config, erro);
}

void definirIntervaloDaConfig(int ms)
{
    estado().intervaloDaConfig = qMax(0, ms);
    estado().configLida.invalidate();
}

qint64 gravar(const ConsultaCredito::Consulta &consulta, const QByteArray &resposta, QString *erro)
{
    const bool compartilhado = ArquivoCompartilhado::ligado();
    QSqlDatabase db = QSqlDatabase::database();
    // The consultation and its place on the way to the server are written together.
    if (compartilhado)
        db.transaction();
    const qint64 id = ConsultasLocal::gravar(consulta, resposta, erro);
    if (id == 0) {
        if (compartilhado)
            db.rollback();
        return 0;
    }
    if (!compartilhado)
        return id;
    QString semFila;
    // A paid consultation is kept even then; it is offered for sending at the next connection.
    if (!FilaDeEnvio::incluir(id, ArquivoConfiguracao::nomeDoBalcao(ArquivoCompartilhado::configuracao()), &semFila))
        qWarning().noquote() << "[Arquivo] consulta" << id << "fora da fila de envio:" << semFila;
    if (!db.commit()) {
        if (erro)
            *erro = db.lastError().text();
        db.rollback();
        return 0;
    }
    const quint64 antes = estado().geracao;
    const EnvioArquivo::Resultado r = ArquivoCompartilhado::gravada();
    // Only this one went, before any list showed it waiting: a read of the new rows finds it on the server.
    if (r.ok && r.enviadas == 1 && estado().geracao == antes + 1 && FilaDeEnvio::esperando() == 0)
        estado().geracao = antes;
    return id;
}

ConsultaCredito::Consulta carregar(qint64 id, QByteArray *resposta)
{
    ConsultaCredito::Consulta c;
    if (ArquivoCompartilhado::ehDoServidor(id)) {
        if (!ArquivoCompartilhado::noAr())
            return c;
        QByteArray lida;
        if (!ConsultasServidor::carregar(ArquivoCompartilhado::servidor(), id, &c, &lida)) {
            ArquivoCompartilhado::falhou(QSqlError());
            return ConsultaCredito::Consulta();
        }
        if (c.id != 0 && resposta)
            *resposta = lida;
        return c;
    }
    if (!ConsultasLocal::carregar(id, &c, resposta))
        return ConsultaCredito::Consulta();
    return c;
}

QList<ConsultaCredito::Consulta> lista(const QString &busca)
{
    return ConsultasLocal::lista(busca);
}

quint64 geracaoDaLista()
{
    return estado().geracao;
}

} // namespace Consultas
