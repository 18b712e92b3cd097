// The thin layer over the three system libraries: each is opened from the
// system directory at the first call of one of its entry points, and every
// failing call becomes an error with the call's name and its HRESULT,
// printed as an unsigned number.
#pragma once

#include <d3d12.h>
#include <d3d12sdklayers.h>
#include <d3dcompiler.h>
#include <dxgi1_5.h>

// winuser.h names a function DrawState through a macro, which would rename
// the driver contract's record.
#undef DrawState

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "veskel/internal/graphicsdriver/directx/com_windows.h"

namespace veskel::graphicsdriver::directx {

// A compiler's text (a message a line, each ended by a line end, the last
// maybe followed by a NUL) as one line of a log: its lines joined by "; ".
std::string MessageLine(std::string_view text);

// "directx: <call> failed: HRESULT(<hr as unsigned>)".
base::Error HResultError(std::string_view call, HRESULT hr);
// Nothing when hr is 0, else HResultError.
base::Result<> Check(std::string_view call, HRESULT hr);

// Opens a library from the system directory; a failure is an error.
base::Result<> OpenSystemLibrary(const char* name);

// A device of feature level 11_0 on the adapter.
base::Result<Com<ID3D12Device>> CreateDevice(IUnknown* adapter);
base::Result<Com<ID3D12Debug>> GetDebugInterface();
base::Result<Com<IDXGIFactory4>> CreateFactory(UINT flags);
base::Result<Com<ID3DBlob>> SerializeRootSignature(const D3D12_ROOT_SIGNATURE_DESC& desc);
// Compiles with the source name "shader", no include handler and flags 0;
// `macros` are name and definition pairs (the closing null pair is added).
base::Result<Com<ID3DBlob>> Compile(std::string_view source, const std::vector<D3D_SHADER_MACRO>& macros,
                                    std::string_view entry, std::string_view target);

// CreateEvent and WaitForSingleObject with the driver's error texts.
base::Result<HANDLE> CreateWaitEvent();
base::Result<> WaitForEvent(HANDLE event);

}  // namespace veskel::graphicsdriver::directx
