#pragma once

// Reserved for a renderer object separate from the window manager; it has no work yet. The
// window manager creates one in Init and deletes it in Uninit.
class DXRenderer
{
public:
    DXRenderer();
    ~DXRenderer();
    DXRenderer(const DXRenderer&) = delete;
    DXRenderer& operator=(const DXRenderer&) = delete;

    bool Init();
    void Uninit();

    void BeginFrame() {}
    void Render() {}
    void EndFrame() {}

private:
    bool m_IsInitialized = false;
};
