#pragma once

#include "sem_site_real.h"
#include "site_download_falso.h"
#include "versao_site.h"
#include "versao_tempos.h"

// A fake download site that the update checks go to while it lives, with the given waits; afterwards
// the checks go back to the closed local port and the real waits.
namespace Testes {

class ComSiteFalso : public SiteDownloadFalso
{
public:
    explicit ComSiteFalso(const BrivelVersao::Tempos &tempos)
    {
        pronto_ = iniciar() && BrivelVersao::Site::usarOrigemDeTeste(origem());
        BrivelVersao::usarTempos(tempos);
    }
    ~ComSiteFalso() override
    {
        semSiteReal();
        BrivelVersao::usarTemposReais();
    }
    bool pronto() const { return pronto_; }

private:
    bool pronto_ = false;
};

} // namespace Testes
