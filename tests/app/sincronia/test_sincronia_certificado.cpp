/*
 * Checks how SincroniaArquivo handles a server certificate that has not been accepted yet, using a
 * live PostgreSQL test server. The test case is skipped when that server has no TLS certificate.
 * Each run starts from cleared data and a fresh local database. Afterwards it resets the shared
 * archive to an empty configuration. The data rows answer the question with either yes or not now.
 */
#include "arquivo/db_local.h"
#include "arquivo_de_teste.h"
#include "cofre_de_teste.h"
#include "compartilhado/arquivo_compartilhado.h"
#include "compartilhado/confianca_servidor.h"
#include "dialogo_modal.h"
#include "pasta_programa.h"
#include "servidor_postgres.h"
#include "sincronia/sincronia_arquivo.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QWidget>

// The first start with the shared archive on and no certificate accepted yet: the main window's connection shows
// the server's fingerprint, and only a yes makes it trusted (kept with the settings) and used.
class TestSincroniaCertificado : public QObject
{
    Q_OBJECT

    Testes::ServidorPostgres servidor_;

private Q_SLOTS:
    void initTestCase()
    {
        TESTES_USAR_POSTGRES(servidor_);
        if (servidor_.certificado().isEmpty())
            QSKIP("O servidor de teste está sem TLS.");
    }
    void init()
    {
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
    }
    void cleanup()
    {
        ArquivoCompartilhado::reconfigurar(ArquivoConfiguracao::Configuracao());
        Testes::limparDados();
    }

    void primeiraConexao_data()
    {
        QTest::addColumn<bool>("aceita");
        QTest::newRow("accepted") << true;
        QTest::newRow("not now") << false;
    }
    void primeiraConexao()
    {
        QFETCH(bool, aceita);
        Testes::CofreDeTeste cofre;
        Testes::ArquivoDeTeste a = Testes::novoArquivo(servidor_);
        const QString impressao = ConfiancaServidor::impressaoAceita(a.config);
        // The fingerprint is read while the certificate is still in the configuration. Clearing
        // the certificate then makes the direct connection fail as a new certificate.
        a.config.certificado.clear();
        QVERIFY(!Testes::ligarNesteProcesso(a, cofre));
        QCOMPARE(ArquivoCompartilhado::ultimoDiagnostico().falha, ServidorFalhas::Falha::CertificadoNovo);

        QWidget janela;
        janela.show();
        int perguntas = 0;
        QString texto;
        // Counts every box, so a repeated question shows up. It is registered before
        // SincroniaArquivo is built, because the test triggers no attempt before waiting for the
        // question.
        const auto responder = [&](QWidget *caixa) {
            ++perguntas;
            texto = Testes::textoDaCaixa(caixa);
            Testes::botao(caixa, aceita ? QStringLiteral("Aceitar o certificado") : QStringLiteral("Agora não"))->click();
        };
        Testes::aoAbrirModal(responder);
        SincroniaArquivo sincronia(&janela);
        QTRY_COMPARE(perguntas, 1);
        // Only a prefix of the fingerprint is looked for in the box text.
        QVERIFY2(texto.contains(impressao.left(47)), qPrintable(texto));
        if (aceita) {
            QTRY_VERIFY(ArquivoCompartilhado::noAr());
            QCOMPARE(ArquivoConfiguracao::lerConfiguracao().certificado, servidor_.certificado());
        } else {
            QVERIFY(!ArquivoCompartilhado::noAr());
            QVERIFY(ArquivoConfiguracao::lerConfiguracao().certificado.isEmpty());
            // Asked once a run: the next tries keep saying why in the status line, without a box.
            sincronia.tentar();
            // Half a second gives a second box time to appear before the count is checked again.
            QTest::qWait(500);
            QCOMPARE(perguntas, 1);
            QCOMPARE(ArquivoCompartilhado::situacao(), ArquivoCompartilhado::Situacao::ForaDoAr);
            QVERIFY(ArquivoCompartilhado::motivo().contains(impressao));
        }
    }
};

QTEST_MAIN(TestSincroniaCertificado)
#include "test_sincronia_certificado.moc"
