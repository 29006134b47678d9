// The tool's window and message box of tool/finestra.h on the Win32 API: the
// same client area, label and font as the FLTK layer of Linux.
#include <windows.h>

#include <chrono>
#include <string>

#include "tool/finestra.h"

namespace {

constexpr const wchar_t* titolo = L"crea_scenario";
constexpr const wchar_t* classe = L"crea_scenario_Form1";

HWND Form1 = nullptr;
HFONT carattere = nullptr;
bool disegnata = false;

std::wstring largo(const std::string& utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// Label1: "Attendere" at 64, 64, 177 by 53, top left, on the window's face,
// not clipped to its box (as FLTK draws it).
void disegna(HWND h) {
  PAINTSTRUCT ps;
  const HDC dc = ::BeginPaint(h, &ps);
  const HGDIOBJ prima = ::SelectObject(dc, carattere);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  RECT etichetta{64, 64, 64 + 177, 64 + 53};
  ::DrawTextW(dc, L"Attendere", -1, &etichetta, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  ::SelectObject(dc, prima);
  ::EndPaint(h, &ps);
  disegnata = true;
}

LRESULT CALLBACK procedura(HWND h, UINT messaggio, WPARAM w, LPARAM l) {
  if (messaggio == WM_PAINT) {
    disegna(h);
    return 0;
  }
  return ::DefWindowProcW(h, messaggio, w, l);
}

}  // namespace

// A desktop that nobody sees (a service, a scheduled task without a user)
// cannot show the window nor be answered: the tool runs without them there.
bool apri_schermo() {
  USEROBJECTFLAGS flags{};
  const HWINSTA stazione = ::GetProcessWindowStation();
  if (stazione != nullptr && ::GetUserObjectInformationW(stazione, UOI_FLAGS, &flags, sizeof flags, nullptr))
    return (flags.dwFlags & WSF_VISIBLE) != 0;
  return true;
}

void mostra_finestra() {
  const HINSTANCE istanza = ::GetModuleHandleW(nullptr);
  WNDCLASSW c{};
  c.lpfnWndProc = procedura;
  c.hInstance = istanza;
  c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  c.lpszClassName = classe;
  ::RegisterClassW(&c);
  // Bold sans-serif of 24 point at 96 dots per inch: an em of 32 pixels.
  carattere = ::CreateFontW(-32, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Arial");
  constexpr DWORD stile = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT area{0, 0, 280, 179};
  ::AdjustWindowRect(&area, stile, FALSE);
  Form1 = ::CreateWindowW(classe, titolo, stile, CW_USEDEFAULT, CW_USEDEFAULT, area.right - area.left,
                          area.bottom - area.top, nullptr, nullptr, istanza, nullptr);
  if (Form1 == nullptr) return;
  ::ShowWindow(Form1, SW_SHOWNORMAL);
  ::UpdateWindow(Form1);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  MSG m;
  while (!disegnata && std::chrono::steady_clock::now() < limite) {
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageW(&m);
    }
    if (!disegnata) ::Sleep(20);
  }
  ::GdiFlush();
}

void mostra_messaggio(const std::string& messaggio) {
  // MB_OK alone: the single OK button, no icon, no sound.
  ::MessageBoxW(Form1, largo(messaggio).c_str(), titolo, MB_OK | MB_SETFOREGROUND);
}

void chiudi_finestra() {
  if (Form1 != nullptr) ::DestroyWindow(Form1);
  Form1 = nullptr;
  if (carattere != nullptr) ::DeleteObject(carattere);
  carattere = nullptr;
}
