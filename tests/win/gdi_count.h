#pragma once
// The process's GDI objects: GetGuiResources where the system counts them;
// otherwise the live entries of the process's GDI handle table (Wine).
#include <windows.h>
#include <winternl.h>

#include <cstddef>
#include <cstdint>

namespace qv::wintest {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"  // GCC misreads the TEB access of NtCurrentTeb
inline DWORD gdiObjects() {
  if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return n;
  const auto* peb = reinterpret_cast<const std::uint8_t*>(NtCurrentTeb()->ProcessEnvironmentBlock);
  const auto* table = *reinterpret_cast<const std::uint8_t* const*>(peb + 0xF8);  // GdiSharedHandleTable
  if (!table) return 0;
  DWORD n = 0;
  for (size_t i = 0; i < 16384; ++i) n += table[i * 24 + 14] != 0;  // the entry's object type
  return n;
}
#pragma GCC diagnostic pop

}  // namespace qv::wintest
