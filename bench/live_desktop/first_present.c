// Loaded into the player (LD_PRELOAD) by measure.sh first-picture: at the window's first present
// (SDL_RenderPresent, or SDL_UpdateWindowSurface[Rects] when the CPU draws) it writes the wall
// clock in nanoseconds to the file FIRST_PRESENT_FILE names, then lets the present go on.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int marked;

static void mark(void) {
  if (marked) return;
  marked = 1;
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  const char* path = getenv("FIRST_PRESENT_FILE");
  FILE* f = path ? fopen(path, "w") : NULL;
  if (!f) return;
  fprintf(f, "%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
  fclose(f);
}

void SDL_RenderPresent(void* renderer) {
  mark();
  void (*real)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
}

int SDL_UpdateWindowSurface(void* window) {
  mark();
  int (*real)(void*) = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  return real(window);
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  mark();
  int (*real)(void*, const void*, int) =
      (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  return real(window, rects, count);
}
