/*
 * Prints, for each control of the started window with model 1 chosen, its control id, window
 * class, text, the accessible name and role that MSAA reports, and the HRESULT. It then tries to
 * give the host field a name through IAccPropServices and prints the name read back. Nothing is
 * asserted; the results are only written to standard output.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <oleacc.h>
#include <cstdio>
#include "base/wintext.h"
#include "window_fixture.h"

namespace qv {
namespace {
using wintest::Window;

// hrOut receives the HRESULT of the last step that ran: a failed AccessibleObjectFromWindow,
// otherwise get_accName. A role that is not a VT_I4 is printed as -1.
std::string nameOf(HWND h, HRESULT* hrOut) {
  IAccessible* acc = nullptr;
  HRESULT hr = AccessibleObjectFromWindow(h, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&acc));
  *hrOut = hr;
  if (FAILED(hr) || !acc) return "<no object>";
  VARIANT self; VariantInit(&self); self.vt = VT_I4; self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  hr = acc->get_accName(self, &name);
  *hrOut = hr;
  std::string out = name ? fromWide(name) : "<null>";
  if (name) SysFreeString(name);
  VARIANT role; VariantInit(&role);
  acc->get_accRole(self, &role);
  out += "  role=" + std::to_string(role.vt == VT_I4 ? role.lVal : -1);
  acc->Release();
  return out;
}

TEST_F(Window, ProbeAccNames) {
  // COM must be initialised before the CoCreateInstance below.
  CoInitialize(nullptr);
  start();
  choose(idModel, 1);
  pump(50);
  for (HWND c : app->controls) {
    HRESULT hr = 0;
    wchar_t cls[64] = {};
    GetClassNameW(c, cls, 64);
    std::string n = nameOf(c, &hr);
    std::printf("%4d %-10s text=[%s] name=[%s] hr=%08lx\n", GetDlgCtrlID(c), fromWide(cls).c_str(), getText(c).c_str(), n.c_str(), static_cast<unsigned long>(hr));
  }
  IAccPropServices* ps = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, reinterpret_cast<void**>(&ps));
  std::printf("AccPropServices create hr=%08lx\n", static_cast<unsigned long>(hr));
  if (ps) {
    hr = ps->SetHwndPropStr(h(idHost), OBJID_CLIENT, CHILDID_SELF, PROPID_ACC_NAME, L"Địa chỉ IP test");
    std::printf("SetHwndPropStr hr=%08lx\n", static_cast<unsigned long>(hr));
    HRESULT h2 = 0;
    std::printf("after: %s\n", nameOf(h(idHost), &h2).c_str());
    ps->Release();
  }
}
}
}
