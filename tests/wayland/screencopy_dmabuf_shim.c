/* Test-only preload for the wlr desktop portal backend on a compositor
 * without a GPU. That backend insists on a linux_dmabuf format among the
 * screencopy frame's buffer offers, which a compositor with no render node
 * never sends. This library wraps the listener of every
 * zwlr_screencopy_frame_v1 object: when a frame's offers end (buffer_done)
 * and no linux_dmabuf offer came, it hands the backend one with the shared
 * memory offer's format and size first. The stream then still negotiates
 * plain shared-memory buffers. Never shipped with the program. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client-core.h>

/* The event order of zwlr_screencopy_frame_v1 (version 3). */
struct frame_listener {
    void (*buffer)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*flags)(void *, struct wl_proxy *, uint32_t);
    void (*ready)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t);
    void (*failed)(void *, struct wl_proxy *);
    void (*damage)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*linux_dmabuf)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t);
    void (*buffer_done)(void *, struct wl_proxy *);
};

struct wrapped {
    struct wl_proxy *proxy;
    const struct frame_listener *inner;
    uint32_t shm_format, width, height;
    int have_shm, have_dmabuf;
    struct wrapped *next;
};

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static struct wrapped *wrapped_list;

static struct wrapped *find(struct wl_proxy *proxy) {
    pthread_mutex_lock(&lock);
    struct wrapped *w = wrapped_list;
    while (w && w->proxy != proxy) w = w->next;
    pthread_mutex_unlock(&lock);
    return w;
}

/* wl_shm formats equal DRM fourcc codes except the first two. */
static uint32_t drm_format(uint32_t shm) {
    if (shm == 0) return 0x34325241; /* AR24 */
    if (shm == 1) return 0x34325258; /* XR24 */
    return shm;
}

static void on_buffer(void *data, struct wl_proxy *p, uint32_t format, uint32_t width, uint32_t height, uint32_t stride) {
    struct wrapped *w = find(p);
    if (!w) return;
    w->shm_format = format;
    w->width = width;
    w->height = height;
    w->have_shm = 1;
    if (w->inner->buffer) w->inner->buffer(data, p, format, width, height, stride);
}
static void on_flags(void *data, struct wl_proxy *p, uint32_t flags) {
    struct wrapped *w = find(p);
    if (w && w->inner->flags) w->inner->flags(data, p, flags);
}
static void on_ready(void *data, struct wl_proxy *p, uint32_t hi, uint32_t lo, uint32_t ns) {
    struct wrapped *w = find(p);
    if (w && w->inner->ready) w->inner->ready(data, p, hi, lo, ns);
}
static void on_failed(void *data, struct wl_proxy *p) {
    struct wrapped *w = find(p);
    if (w && w->inner->failed) w->inner->failed(data, p);
}
static void on_damage(void *data, struct wl_proxy *p, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    struct wrapped *w = find(p);
    if (w && w->inner->damage) w->inner->damage(data, p, x, y, width, height);
}
static void on_linux_dmabuf(void *data, struct wl_proxy *p, uint32_t format, uint32_t width, uint32_t height) {
    struct wrapped *w = find(p);
    if (!w) return;
    w->have_dmabuf = 1;
    if (w->inner->linux_dmabuf) w->inner->linux_dmabuf(data, p, format, width, height);
}
static void on_buffer_done(void *data, struct wl_proxy *p) {
    struct wrapped *w = find(p);
    if (!w) return;
    if (w->have_shm && !w->have_dmabuf && w->inner->linux_dmabuf)
        w->inner->linux_dmabuf(data, p, drm_format(w->shm_format), w->width, w->height);
    if (w->inner->buffer_done) w->inner->buffer_done(data, p);
}

static const struct frame_listener outer = {on_buffer, on_flags, on_ready, on_failed, on_damage, on_linux_dmabuf, on_buffer_done};

int wl_proxy_add_listener(struct wl_proxy *proxy, void (**implementation)(void), void *data) {
    static int (*real)(struct wl_proxy *, void (**)(void), void *);
    if (!real) real = (int (*)(struct wl_proxy *, void (**)(void), void *))dlsym(RTLD_NEXT, "wl_proxy_add_listener");
    const char *cls = wl_proxy_get_class(proxy);
    if (!cls || strcmp(cls, "zwlr_screencopy_frame_v1") != 0) return real(proxy, implementation, data);
    /* Frame objects are made once per captured frame; drop records of
     * destroyed ones by reusing the record of a proxy address seen again. */
    struct wrapped *w = find(proxy);
    if (!w) {
        w = calloc(1, sizeof *w);
        if (!w) return real(proxy, implementation, data);
        w->proxy = proxy;
        pthread_mutex_lock(&lock);
        w->next = wrapped_list;
        wrapped_list = w;
        pthread_mutex_unlock(&lock);
    }
    w->inner = (const struct frame_listener *)implementation;
    w->have_shm = w->have_dmabuf = 0;
    return real(proxy, (void (**)(void))&outer, data);
}
