// The shape of the sources, checked on every run so it stays as docs/arquitetura.md draws it: no unit
// includes itself around a loop, the storage wings reach no screen module, the libraries and the screen kit
// never reach into the application, and each storage wing includes only the wings below it.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

const QString kRaiz = QStringLiteral(TARVELA_FONTES);

// Top-level folders that hold sources, and the application's storage wings from the lowest up: each may
// include only those before it.
const QStringList kPastas = {QStringLiteral("kit_tela"), QStringLiteral("consulta_credito"),
                             QStringLiteral("acesso"), QStringLiteral("versao"), QStringLiteral("app")};
const QStringList kArmazenamento = {QStringLiteral("base"), QStringLiteral("formato"),
                                    QStringLiteral("compartilhado"), QStringLiteral("arquivo")};

struct Arquivo {
    QString caminho;            // relative to the project, e.g. app/arquivo/consultas.cpp
    QStringList nossos;         // our headers it includes, resolved to their paths
    QStringList doQt;           // <...> includes
};

// A unit is a header with its same-name source: "app/arquivo/consultas".
QString unidade(const QString &caminho)
{
    return caminho.left(caminho.lastIndexOf(QLatin1Char('.')));
}

// The wing of an application file ("arquivo"), "" for the shell; for the rest, its top-level folder.
QString ala(const QString &caminho)
{
    const QStringList partes = caminho.split(QLatin1Char('/'));
    if (partes.first() != QLatin1String("app"))
        return partes.first();
    return partes.size() > 2 ? partes.at(1) : QString();
}

class Fontes
{
public:
    Fontes()
    {
        for (const QString &pasta : kPastas) {
            QDirIterator it(kRaiz + QLatin1Char('/') + pasta, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString caminho = QDir(kRaiz).relativeFilePath(it.next());
                arquivos_.insert(caminho, Arquivo{caminho, {}, {}});
                if (caminho.endsWith(QLatin1String(".h")) && !caminho.startsWith(QLatin1String("app/")))
                    daBiblioteca_.insert(QFileInfo(caminho).fileName(), caminho);
            }
        }
        static const QRegularExpression inclusao(QStringLiteral("^\\s*#\\s*include\\s*([\"<])([^\">]+)[\">]"),
                                                 QRegularExpression::MultilineOption);
        for (Arquivo &a : arquivos_) {
            QFile f(kRaiz + QLatin1Char('/') + a.caminho);
            f.open(QIODevice::ReadOnly);
            const QString texto = QString::fromUtf8(f.readAll());
            auto it = inclusao.globalMatch(texto);
            while (it.hasNext()) {
                const auto m = it.next();
                if (m.captured(1) == QLatin1String("<")) {
                    a.doQt << m.captured(2);
                    continue;
                }
                const QString alvo = resolver(a.caminho, m.captured(2));
                if (alvo.isEmpty())
                    naoAchados_ << a.caminho + QStringLiteral(" → ") + m.captured(2);
                else
                    a.nossos << alvo;
            }
        }
    }

    const QMap<QString, Arquivo> &arquivos() const { return arquivos_; }
    const QStringList &naoAchados() const { return naoAchados_; }

private:
    // As the compiler finds it: beside the file, from app/, then a library's folder.
    QString resolver(const QString &de, const QString &nome) const
    {
        const QString aoLado = QDir::cleanPath(QFileInfo(de).path() + QLatin1Char('/') + nome);
        if (arquivos_.contains(aoLado))
            return aoLado;
        const QString doApp = QStringLiteral("app/") + nome;
        if (arquivos_.contains(doApp))
            return doApp;
        return daBiblioteca_.value(nome);
    }

    QMap<QString, Arquivo> arquivos_;
    QHash<QString, QString> daBiblioteca_;
    QStringList naoAchados_;
};

// Every loop among the units (strongly connected components of more than one unit), each as its units.
QList<QStringList> lacos(const QMap<QString, QSet<QString>> &grafo)
{
    QHash<QString, int> indice, menor;
    QStringList pilha;
    QSet<QString> naPilha;
    QList<QStringList> resultado;
    int proximo = 0;
    std::function<void(const QString &)> visitar = [&](const QString &v) {
        indice[v] = menor[v] = proximo++;
        pilha << v;
        naPilha << v;
        for (const QString &w : grafo.value(v)) {
            if (!indice.contains(w)) {
                visitar(w);
                menor[v] = qMin(menor[v], menor[w]);
            } else if (naPilha.contains(w)) {
                menor[v] = qMin(menor[v], indice[w]);
            }
        }
        if (menor[v] == indice[v]) {
            QStringList componente;
            QString w;
            do {
                w = pilha.takeLast();
                naPilha.remove(w);
                componente << w;
            } while (w != v);
            if (componente.size() > 1) {
                componente.sort();
                resultado << componente;
            }
        }
    };
    for (auto it = grafo.cbegin(); it != grafo.cend(); ++it) {
        if (!indice.contains(it.key()))
            visitar(it.key());
    }
    return resultado;
}

QStringList pastasDoQt(const QString &modulo)
{
    QStringList pastas;
    for (const QString &p : QStringLiteral(TARVELA_QT_INCLUDES).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (p.endsWith(QLatin1Char('/') + modulo))
            pastas << p;
    }
    return pastas;
}

} // namespace

class TestArquitetura : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(fontes_.arquivos().size() > 100, "as fontes do projeto não foram encontradas");
        QVERIFY2(fontes_.naoAchados().isEmpty(), qPrintable(fontes_.naoAchados().join(QLatin1Char('\n'))));
        telas_ = pastasDoQt(QStringLiteral("QtGui")) + pastasDoQt(QStringLiteral("QtWidgets"));
        QCOMPARE(telas_.size(), 2);
    }

    void nenhumaUnidadeSeIncluiEmLaco()
    {
        QMap<QString, QSet<QString>> grafo;
        for (const Arquivo &a : fontes_.arquivos()) {
            QSet<QString> &saidas = grafo[unidade(a.caminho)];
            for (const QString &n : a.nossos) {
                if (unidade(n) != unidade(a.caminho))
                    saidas << unidade(n);
            }
        }
        QStringList achados;
        for (const QStringList &l : lacos(grafo))
            achados << l.join(QStringLiteral(" ⇄ "));
        QVERIFY2(achados.isEmpty(), qPrintable(QStringLiteral("unidades em laço:\n") + achados.join(QLatin1Char('\n'))));
    }

    // The storage wings build without Qt Gui and Widgets; here the same is checked through every header they
    // reach, so a screen header is caught where it is included, not only where it is used.
    void armazenamentoSemTelas()
    {
        QHash<QString, QString> tela;  // our file → the screen header it reaches
        std::function<QString(const QString &, QSet<QString> &)> alcanca = [&](const QString &c, QSet<QString> &vistos) {
            if (tela.contains(c))
                return tela.value(c);
            if (vistos.contains(c))
                return QString();
            vistos << c;
            const Arquivo a = fontes_.arquivos().value(c);
            for (const QString &q : a.doQt) {
                for (const QString &p : telas_) {
                    if (QFileInfo::exists(p + QLatin1Char('/') + q)
                        || q.startsWith(QFileInfo(p).fileName() + QLatin1Char('/')))
                        return QString(q);
                }
            }
            for (const QString &n : a.nossos) {
                const QString achado = alcanca(n, vistos);
                if (!achado.isEmpty())
                    return QString(n + QStringLiteral(" → ") + achado);
            }
            return QString();
        };
        QStringList achados;
        for (const Arquivo &a : fontes_.arquivos()) {
            if (!a.caminho.startsWith(QLatin1String("app/")) || !kArmazenamento.contains(ala(a.caminho)))
                continue;
            QSet<QString> vistos;
            const QString achado = alcanca(a.caminho, vistos);
            if (!achado.isEmpty())
                achados << a.caminho + QStringLiteral(" → ") + achado;
        }
        QVERIFY2(achados.isEmpty(), qPrintable(achados.join(QLatin1Char('\n'))));
    }

    void cadaAlaIncluiSoOQuePode()
    {
        QStringList achados;
        for (const Arquivo &a : fontes_.arquivos()) {
            const bool doApp = a.caminho.startsWith(QLatin1String("app/"));
            const QString minha = ala(a.caminho);
            for (const QString &n : a.nossos) {
                const bool outroDoApp = n.startsWith(QLatin1String("app/"));
                const QString dela = ala(n);
                bool pode = true;
                if (!doApp) {
                    // A library or the kit: itself and the kit below it; the kit: itself alone.
                    pode = !outroDoApp && (dela == minha || (dela == QLatin1String("kit_tela")));
                } else if (kArmazenamento.contains(minha)) {
                    // Storage: the wings below, and the bureau library's records.
                    pode = outroDoApp ? kArmazenamento.indexOf(dela) != -1
                                            && kArmazenamento.indexOf(dela) <= kArmazenamento.indexOf(minha)
                                      : dela == QLatin1String("consulta_credito");
                } else if (!minha.isEmpty()) {
                    // A screen wing: anything but the shell.
                    pode = !(outroDoApp && dela.isEmpty());
                }
                if (!pode)
                    achados << a.caminho + QStringLiteral(" → ") + n;
            }
        }
        QVERIFY2(achados.isEmpty(), qPrintable(achados.join(QLatin1Char('\n'))));
    }

private:
    Fontes fontes_;
    QStringList telas_;
};

QTEST_GUILESS_MAIN(TestArquitetura)
#include "test_arquitetura.moc"
