// Screenshots of the shared archive's protections, for looking at them as a user would (run by hand under Xvfb):
// the "Dados" group with plain text allowed and its warning, the fingerprint question of a first connection and the
// refusal of a changed certificate, in a light and a dark theme at the largest letter size. The server is never
// reached: its name answers on a closed port of 127.0.0.1.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/demo/fotos_conexao/tarvela_fotos_conexao PASTA

#include "abertura.h"
#include "arquivo/db_local.h"
#include "base/cfg_app.h"
#include "cofre_de_teste.h"
#include "compartilhado/servidor_arquivo.h"
#include "configuracoes/configuracoes_view.h"
#include "dialogo_modal.h"
#include "mainwindow.h"
#include "pasta_programa.h"
#include "sincronia/certificado_servidor_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QTextStream>
#include <QTimer>

namespace {

QString g_pasta;
QStringList g_falhas;
const QString kAceita = QStringLiteral("3F:A1:5C:0B:9E:22:71:D4:8A:60:13:EE:47:B9:02:5D:"
                                       "C8:33:F0:6A:1E:94:7B:28:DA:05:B6:4C:81:3D:9C:07");
const QString kNova = QStringLiteral("E2:19:7D:A4:50:C3:0F:8B:66:2E:D1:94:3A:7C:B5:08:"
                                     "4F:E0:21:9A:6D:C7:38:B2:05:F4:1B:8E:73:AC:D6:41");

void salvar(QWidget *janela, const QString &nome)
{
    QTest::qWait(300);
    const QString caminho = g_pasta + QLatin1Char('/') + nome + QStringLiteral(".png");
    if (!janela || !janela->grab().save(caminho))
        g_falhas << caminho;
}

void pergunta(MainWindow *janela, ServidorFalhas::Falha falha, const QString &nome)
{
    ServidorFalhas::Diagnostico d;
    d.falha = falha;
    d.certificados.novo = "-----BEGIN CERTIFICATE-----";
    d.certificados.impressaoNova = falha == ServidorFalhas::Falha::CertificadoMudou ? kNova : kAceita;
    d.certificados.impressaoGuardada = kAceita;
    Testes::aoAbrirModal([nome](QWidget *caixa) {
        salvar(caixa, nome);
        if (QAbstractButton *b = Testes::botao(caixa, QStringLiteral("Agora não")))
            b->click();
        else if (QAbstractButton *c = Testes::botao(caixa, QStringLiteral("Não usar o servidor")))
            c->click();
    });
    CertificadoServidorDialog::perguntar(janela, ArquivoConfiguracao::lerConfiguracao(), d);
}

void passear()
{
    MainWindow *janela = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        janela = janela ? janela : qobject_cast<MainWindow *>(w);
    if (!janela) {
        g_falhas << QStringLiteral("sem a janela principal");
        QApplication::exit(1);
        return;
    }
    janela->resize(1100, 900);
    if (QAbstractButton *b = Testes::botao(janela, QStringLiteral("Configurações")))
        b->click();
    for (const QString &tema : {QStringLiteral("ardosia"), QStringLiteral("grafite")}) {
        janela->aplicarTema(tema, 2);
        auto *tela = janela->findChild<ConfiguracoesView *>();
        tela->carregar();
        // The "Dados" group, where the choice and its warning are.
        auto *rolagem = tela->findChild<QScrollArea *>(QStringLiteral("rolagem"));
        QWidget *dados = tela->findChild<QWidget *>(QStringLiteral("grupoDados"));
        QTest::qWait(200);
        rolagem->ensureWidgetVisible(tela->findChild<QWidget *>(QStringLiteral("avisoSemCriptografia")), 10, 10);
        rolagem->verticalScrollBar()->setValue(dados->mapTo(rolagem->widget(), QPoint(0, 0)).y()
                                               + dados->height() - rolagem->viewport()->height() + 10);
        salvar(janela, QStringLiteral("dados-sem-criptografia-") + tema);
        pergunta(janela, ServidorFalhas::Falha::CertificadoNovo, QStringLiteral("certificado-novo-") + tema);
        pergunta(janela, ServidorFalhas::Falha::CertificadoMudou, QStringLiteral("certificado-mudou-") + tema);
    }
    janela->close();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream saida(stdout);
    if (argc < 2) {
        saida << "Uso: tarvela_fotos_conexao PASTA_DAS_IMAGENS\n";
        return 2;
    }
    g_pasta = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(g_pasta);

    // A closed port: the status line says the server is away, nothing leaves this computer.
    QTcpServer fechado;
    fechado.listen(QHostAddress::LocalHost, 0);
    const int porta = fechado.serverPort();
    fechado.close();
    ServidorArquivo::usarResolvedor([](const QString &) { return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)}; });

    Testes::CofreDeTeste cofre;
    cofre.colocar(QLatin1String(ArquivoConfiguracao::kNomeDaSenha), QStringLiteral("senha-de-mentira"));
    Testes::limparDados();
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        saida << "Banco de dados: " << erro << "\n";
        return 1;
    }
    ArquivoConfiguracao::Configuracao c;
    c.ligado = true;
    c.servidor = QStringLiteral("servidor-da-loja");
    c.porta = porta;
    c.balcao = QStringLiteral("Caixa 1");
    c.semCriptografia = true;
    ArquivoConfiguracao::salvarConfiguracao(c);
    Testes::fecharBanco();

    QTimer::singleShot(500, &passear);
    const int codigo = Abertura::executar(app);
    for (const QString &falha : std::as_const(g_falhas))
        saida << "Falhou: " << falha << "\n";
    saida << "Imagens em " << g_pasta << "\n";
    return g_falhas.isEmpty() ? codigo : 1;
}
