/* Baseline for the terminal figures: a minimal ncursesw program that draws an 80x25 blue screen
   with a few double-line frames and echoes typed characters; Tab ends it. */
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <locale.h>
#include <wchar.h>

static void frame(int top, int left, int bottom, int right) {
  for (int x = left + 1; x < right; ++x) mvaddwstr(top, x, L"═"), mvaddwstr(bottom, x, L"═");
  for (int y = top + 1; y < bottom; ++y) mvaddwstr(y, left, L"║"), mvaddwstr(y, right, L"║");
  mvaddwstr(top, left, L"╔");
  mvaddwstr(top, right, L"╗");
  mvaddwstr(bottom, left, L"╚");
  mvaddwstr(bottom, right, L"╝");
}

int main(void) {
  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  start_color();
  init_pair(1, COLORS >= 16 ? 11 : COLOR_YELLOW, COLOR_BLUE);
  bkgd(COLOR_PAIR(1));
  attrset(COLOR_PAIR(1));
  erase();
  mvaddstr(0, 2, "Baseline, a minimal ncursesw program");
  frame(2, 0, 4, 39);
  frame(2, 39, 4, 78);
  frame(4, 0, 20, 39);
  frame(4, 39, 20, 78);
  frame(20, 0, 24, 59);
  frame(20, 59, 24, 78);
  mvaddstr(21, 1, "Translate: ");
  refresh();
  for (;;) {
    wint_t ch;
    int r = get_wch(&ch);
    if (r == ERR) break;  /* no terminal input any more */
    if (r == OK && ch == '\t') break;
    if (r == OK && ch >= 32) {
      wchar_t s[2] = {(wchar_t)ch, 0};
      addwstr(s);
    } else if (r == KEY_CODE_YES && ch == KEY_BACKSPACE) {
      int y, x;
      getyx(stdscr, y, x);
      mvaddch(y, x - 1, ' ');
      move(y, x - 1);
    } else if (r == OK && ch == 127) {
      int y, x;
      getyx(stdscr, y, x);
      mvaddch(y, x - 1, ' ');
      move(y, x - 1);
    }
    refresh();
  }
  endwin();
  return 0;
}
