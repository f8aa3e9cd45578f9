/*
 * Keeps one initialized flag: Init refuses a second call until Uninit, which the constructor and
 * destructor also run, has cleared it.
 */
#include "DXEncaps/DXRenderer.h"

#include "Core/Report.h"

DXRenderer::DXRenderer()
{
    Uninit();
}

DXRenderer::~DXRenderer()
{
    Uninit();
    ENGINE_DESTRUCTION_CHECK(m_IsInitialized, "~DXRenderer");
}

bool DXRenderer::Init()
{
    if (m_IsInitialized)
        return false;
    m_IsInitialized = true;
    return true;
}

void DXRenderer::Uninit()
{
    m_IsInitialized = false;
}
