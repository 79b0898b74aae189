/* high_memory.exe PROGRAM [ARGUMENTS]: starts PROGRAM with every free page below 4 GB of its
 * address space reserved before it runs, so that all it allocates lies above 4 GB, as 64-bit
 * Windows places it; a pointer kept in 32 bits then points nowhere. Exits with PROGRAM's
 * status (or 100 when it cannot start it). Test-only: never shipped.
 *
 * Prints on stderr how much it reserved: a run that reserved nothing proves nothing. */
#include <stdio.h>
#include <wchar.h>
#include <windows.h>

#define LOW_LIMIT 0x100000000ULL

/* Everything after this program's own name on the command line, untouched. */
static wchar_t *rest_of_command_line(void) {
  wchar_t *c = GetCommandLineW();
  if (*c == L'"') {
    for (c++; *c && *c != L'"'; c++) {
    }
    if (*c) c++;
  } else {
    while (*c && *c != L' ' && *c != L'\t') c++;
  }
  while (*c == L' ' || *c == L'\t') c++;
  return c;
}

static unsigned long long reserve_low(HANDLE process) {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  ULONG_PTR step = si.dwAllocationGranularity;
  unsigned long long reserved = 0;
  ULONG_PTR at = (ULONG_PTR)si.lpMinimumApplicationAddress;
  while (at < LOW_LIMIT) {
    MEMORY_BASIC_INFORMATION m;
    if (!VirtualQueryEx(process, (void *)at, &m, sizeof m)) break;
    ULONG_PTR end = (ULONG_PTR)m.BaseAddress + m.RegionSize;
    if (end > LOW_LIMIT) end = LOW_LIMIT;
    if (m.State == MEM_FREE) {
      ULONG_PTR base = (at + step - 1) / step * step;
      if (base < end &&
          VirtualAllocEx(process, (void *)base, end - base, MEM_RESERVE, PAGE_NOACCESS))
        reserved += end - base;
    }
    if (end <= at) break;
    at = end;
  }
  return reserved;
}

int main(void) {
  wchar_t *command = rest_of_command_line();
  STARTUPINFOW si;
  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi;
  if (!*command ||
      !CreateProcessW(NULL, command, NULL, NULL, TRUE, CREATE_SUSPENDED, NULL, NULL, &si, &pi)) {
    fprintf(stderr, "high_memory: cannot start \"%ls\" (error %lu)\n", command, GetLastError());
    return 100;
  }
  unsigned long long reserved = reserve_low(pi.hProcess);
  fprintf(stderr, "high_memory: reserved %llu MB below 4 GB\n", reserved >> 20);
  fflush(stderr);
  ResumeThread(pi.hThread);
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD status = 100;
  GetExitCodeProcess(pi.hProcess, &status);
  return (int)status;
}
