/* The GIMP 2.10 plug-in: hands the active drawable to Zarfex through the
 * exchange folder (OLD.TGA), lets the program draw its effect (NEW.TGA) and
 * writes the result back as one undo step, limited to the selection.
 * Interactively it starts the program's own chooser window; from scripts it
 * renders a preset with the command-line program and shows no window. */
#include "Exchange.h"

#include <errno.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <libgimp/gimp.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#define PLUG_IN_PROC "plug-in-zarfex"
#define STRIP_ROWS 64
#define POLL_MICROSECONDS (100 * 1000)
#define STDERR_KEEP 4096

/* What a repeat uses: the preset file, the seed (below 0: the preset's own)
 * and the anti-alias level. */
typedef struct {
    gchar preset[4096];
    gint32 seed;
    gint32 aa;
} ZxValues;

static ZxValues last_values = {"", -1, 2};

typedef enum { ZX_DONE, ZX_CANCELLED, ZX_FAILED } ZxOutcome;

static void query(void);
static void run(const gchar* name, gint nparams, const GimpParam* param, gint* nreturn_vals,
                GimpParam** return_vals);

const GimpPlugInInfo PLUG_IN_INFO = {NULL, NULL, query, run};

MAIN()

static void query(void) {
    static const GimpParamDef args[] = {
        {GIMP_PDB_INT32, "run-mode",
         "The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1) }"},
        {GIMP_PDB_IMAGE, "image", "Input image"},
        {GIMP_PDB_DRAWABLE, "drawable", "Input drawable"},
        {GIMP_PDB_STRING, "preset", "Zarfex preset file (.zrf) to render"},
        {GIMP_PDB_INT32, "seed", "Seed 0..2147483647, or -1 for the seed stored in the preset"},
        {GIMP_PDB_INT32, "aa-level", "Anti-alias level: 1, 2 or 4"},
    };
    gimp_install_procedure(
        PLUG_IN_PROC, "Turn the picture into a new one with a Zarfex effect",
        "Interactively, Zarfex opens its effect chooser on a copy of the drawable and the chosen "
        "effect replaces the drawable's pixels (within the selection) as one undo step. "
        "Non-interactively, the preset file is rendered with the given seed and anti-alias level "
        "by zarfex-cli without any window. Zarfex must be installed; its programs are found "
        "through ZARFEX_BIN_DIR, the zarfex-gimp.path file beside this plug-in, or PATH.",
        "Zarfex", "Zarfex", "2026", "Zarfex...", "RGB*, GRAY*, INDEXED*", GIMP_PLUGIN,
        G_N_ELEMENTS(args), 0, args, NULL);
    gimp_plugin_menu_register(PLUG_IN_PROC, "<Image>/Filters/Artistic");
}

/* The folder this plug-in's executable lies in (where zarfex-gimp.path is). */
static gchar* own_folder(void) {
    gchar* exe = g_file_read_link("/proc/self/exe", NULL);
    gchar* dir = exe != NULL ? g_path_get_dirname(exe) : NULL;
    g_free(exe);
    return dir;
}

/* A program of Zarfex's, or NULL with the reason in *WHY. */
static gchar* find_program(const gchar* name, gchar** why) {
    gchar* self = own_folder();
    gchar* looked_in = NULL;
    gchar* path = zx_find_program(name, self, &looked_in);
    if (path == NULL)
        *why = g_strdup_printf("Zarfex: cannot find the program %s.\nLooked in: %s.\n"
                               "Install Zarfex, or run \"zarfex-cli plugin install\" again.",
                               name, looked_in);
    g_free(looked_in);
    g_free(self);
    return path;
}

/* Removes FILE when it is there; false when it is there and stays. */
static gboolean remove_if_there(const gchar* file) {
    return g_unlink(file) == 0 || errno == ENOENT;
}

/* Writes the drawable's pixels as an uncompressed TGA, first to a temporary
 * name and then renamed, so the program never reads half a picture. */
static gboolean write_old_tga(GeglBuffer* buffer, gint width, gint height, const gchar* folder,
                              const gchar* target, gchar** why) {
    const Babl* rgb = babl_format("R'G'B' u8");
    gchar* temp = g_build_filename(folder, "zarfex-gimp-XXXXXX.TMP", NULL);
    guchar* strip = g_try_malloc((gsize)width * 3 * STRIP_ROWS);
    gboolean ok = strip != NULL;
    FILE* file = NULL;
    gint fd = ok ? g_mkstemp(temp) : -1;
    gint y;

    if (fd >= 0) file = fdopen(fd, "wb");
    if (file == NULL) {
        *why = g_strdup_printf(strip == NULL ? "Zarfex: not enough memory for the image."
                                             : "Zarfex: cannot write the image into %s:\n%s",
                               folder, g_strerror(errno));
        if (fd >= 0) {
            close(fd);
            g_unlink(temp);
        }
        g_free(strip);
        g_free(temp);
        return FALSE;
    }
    ok = zx_tga_write_header(file, width, height);
    for (y = 0; ok && y < height; y += STRIP_ROWS) {
        const gint rows = MIN(STRIP_ROWS, height - y);
        gint r;
        gegl_buffer_get(buffer, GEGL_RECTANGLE(0, y, width, rows), 1.0, rgb, strip,
                        GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
        for (r = 0; r < rows; ++r)
            zx_swap_red_blue(strip + (gsize)r * width * 3, width);
        ok = fwrite(strip, (gsize)width * 3, rows, file) == (gsize)rows;
        gimp_progress_update(0.5 * (y + rows) / height);
    }
    ok = fflush(file) == 0 && fsync(fileno(file)) == 0 && ok;
    ok = fclose(file) == 0 && ok;
    ok = ok && g_rename(temp, target) == 0;
    if (!ok) {
        *why = g_strdup_printf("Zarfex: cannot write the image into %s:\n%s", folder,
                               g_strerror(errno));
        g_unlink(temp);
    }
    g_free(strip);
    g_free(temp);
    return ok;
}

/* Copies NEW.TGA into the drawable's shadow within BOUNDS, keeping the
 * drawable's alpha, and merges it as one undo step (the selection's mask
 * applies there). */
static gboolean write_result(gint32 drawable, ZxTgaReader* tga, const GeglRectangle* bounds,
                             gchar** why) {
    const gboolean alpha = gimp_drawable_has_alpha(drawable);
    const Babl* format = babl_format(alpha ? "R'G'B'A u8" : "R'G'B' u8");
    const gint channels = alpha ? 4 : 3;
    GeglBuffer* source = gimp_drawable_get_buffer(drawable);
    GeglBuffer* shadow = gimp_drawable_get_shadow_buffer(drawable);
    guchar* row = g_try_malloc((gsize)tga->width * 3);
    guchar* strip = g_try_malloc((gsize)bounds->width * channels * STRIP_ROWS);
    GError* error = NULL;
    gboolean ok = row != NULL && strip != NULL;
    gint y;

    if (!ok) *why = g_strdup("Zarfex: not enough memory for the result.");
    for (y = bounds->y; ok && y < bounds->y + bounds->height; y += STRIP_ROWS) {
        const gint rows = MIN(STRIP_ROWS, bounds->y + bounds->height - y);
        const GeglRectangle rect = {bounds->x, y, bounds->width, rows};
        gint r, x;
        /* The drawable's own alpha, and its colours for the pixels we keep. */
        if (alpha)
            gegl_buffer_get(source, &rect, 1.0, format, strip, GEGL_AUTO_ROWSTRIDE,
                            GEGL_ABYSS_NONE);
        for (r = 0; ok && r < rows; ++r) {
            guchar* out = strip + (gsize)r * bounds->width * channels;
            ok = zx_tga_read_row(tga, y + r, row, &error);
            for (x = 0; ok && x < bounds->width; ++x)
                memcpy(out + (gsize)x * channels, row + (gsize)(bounds->x + x) * 3, 3);
        }
        if (ok) gegl_buffer_set(shadow, &rect, 0, format, strip, GEGL_AUTO_ROWSTRIDE);
        gimp_progress_update(0.5 + 0.5 * (y + rows - bounds->y) / bounds->height);
    }
    if (error != NULL) {
        *why = g_strdup_printf("Zarfex: the result cannot be read.\n%s", error->message);
        g_error_free(error);
    }
    gegl_buffer_flush(shadow);
    g_object_unref(shadow);
    g_object_unref(source);
    g_free(strip);
    g_free(row);
    if (ok && !gimp_drawable_merge_shadow(drawable, TRUE)) {
        *why = g_strdup("Zarfex: GIMP did not take the result (is the layer locked?).");
        ok = FALSE;
    }
    if (ok) gimp_drawable_update(drawable, bounds->x, bounds->y, bounds->width, bounds->height);
    return ok;
}

/* Reads what the child writes to FD (non-blocking) and keeps the last part. */
static void drain(gint fd, GString* text) {
    gchar chunk[1024];
    gssize n;
    if (fd < 0) return;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) {
        g_string_append_len(text, chunk, n);
        if (text->len > STDERR_KEEP) g_string_erase(text, 0, text->len - STDERR_KEEP);
    }
}

/* In the child: when GIMP ends the plug-in (its progress bar's Cancel), the
 * program goes too rather than drawing for nobody. */
static void end_with_parent(gpointer unused) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

/* Starts ARGV and waits for it while GIMP's progress bar pulses. The child's
 * error output is kept in ERR_TEXT when that is given. */
static gboolean run_and_wait(gchar** argv, GString* err_text, gint* status, gchar** why) {
    GError* error = NULL;
    GPid pid;
    gint err_fd = -1;
    gboolean ok =
        g_spawn_async_with_pipes(NULL, argv, NULL, G_SPAWN_DO_NOT_REAP_CHILD, end_with_parent, NULL,
                                 &pid, NULL, NULL, err_text != NULL ? &err_fd : NULL, &error);
    if (!ok) {
        *why = g_strdup_printf("Zarfex: cannot start %s:\n%s", argv[0], error->message);
        g_error_free(error);
        return FALSE;
    }
    if (err_fd >= 0) fcntl(err_fd, F_SETFL, fcntl(err_fd, F_GETFL) | O_NONBLOCK);
    for (;;) {
        const pid_t done = waitpid(pid, status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            *why = g_strdup_printf("Zarfex: lost track of %s: %s", argv[0], g_strerror(errno));
            ok = FALSE;
            break;
        }
        drain(err_fd, err_text);
        gimp_progress_pulse();
        while (g_main_context_iteration(NULL, FALSE))
            ;
        g_usleep(POLL_MICROSECONDS);
    }
    drain(err_fd, err_text);
    if (err_fd >= 0) close(err_fd);
    g_spawn_close_pid(pid);
    return ok;
}

/* A one-line description of how a child ended. */
static gchar* describe_status(gint status) {
    if (WIFSIGNALED(status)) return g_strdup_printf("it was ended by signal %d", WTERMSIG(status));
    return g_strdup_printf("it ended with exit status %d", WEXITSTATUS(status));
}

/* One exchange: OLD.TGA out, the program run, NEW.TGA back into DRAWABLE.
 * VALUES is NULL for an interactive run (the program's chooser window). */
static ZxOutcome exchange(gint32 drawable, const ZxValues* values, gchar** why) {
    const gint width = gimp_drawable_width(drawable);
    const gint height = gimp_drawable_height(drawable);
    gchar *program = NULL, *cli = NULL, *folder = NULL, *old_tga = NULL, *new_tga = NULL;
    gchar *lock_file = NULL, *ended = NULL;
    GString* err_text = NULL;
    GeglRectangle bounds;
    GError* error = NULL;
    ZxOutcome outcome = ZX_FAILED;
    gint lock_fd = -1, status = 0;
    gint64 started;
    GStatBuf st;
    ZxTgaReader tga = {0};

    if (gimp_item_is_group(drawable)) {
        *why = g_strdup("Zarfex works on a layer's pixels; a layer group has none of its own.");
        return ZX_FAILED;
    }
    /* Said before the user spends time choosing an effect. */
    if (gimp_item_get_lock_content(drawable)) {
        *why = g_strdup("The layer's pixels are locked; unlock them to use Zarfex on it.");
        return ZX_FAILED;
    }
    if (!gimp_drawable_mask_intersect(drawable, &bounds.x, &bounds.y, &bounds.width,
                                      &bounds.height))
        return ZX_DONE; /* the selection misses this drawable: nothing to change */
    if (width > ZX_TGA_MAX_SIDE || height > ZX_TGA_MAX_SIDE) {
        *why = g_strdup_printf("Zarfex takes images up to %d pixels on a side; this one is "
                               "%d x %d.",
                               ZX_TGA_MAX_SIDE, width, height);
        return ZX_FAILED;
    }

    if (values == NULL) {
        /* The window needs only the program; without zarfex-cli to ask, the
         * folder comes from the program's own rule. */
        gchar* no_cli = NULL;
        program = find_program("zarfex", why);
        if (program == NULL) goto out;
        cli = find_program("zarfex-cli", &no_cli);
        g_free(no_cli);
    } else if ((cli = find_program("zarfex-cli", why)) == NULL) {
        goto out;
    }
    folder = zx_exchange_folder(cli, &error);
    if (folder == NULL) {
        *why = g_strdup_printf("Zarfex: %s", error->message);
        goto out;
    }
    /* One exchange at a time per user: a second GIMP (or a second run) must
     * not swap pictures with the first. */
    lock_file = g_build_filename(folder, "zarfex-gimp.lock", NULL);
    lock_fd = g_open(lock_file, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0 || flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        *why = lock_fd < 0 ? g_strdup_printf("Zarfex: cannot use the exchange folder %s:\n%s",
                                             folder, g_strerror(errno))
                           : g_strdup("Zarfex is already working on another image; finish "
                                      "that one first.");
        goto out;
    }
    old_tga = g_build_filename(folder, "OLD.TGA", NULL);
    new_tga = g_build_filename(folder, "NEW.TGA", NULL);
    /* A result left by an earlier run must never be taken for this one. */
    if (!remove_if_there(new_tga)) {
        *why = g_strdup_printf("Zarfex: cannot remove the old result %s:\n%s", new_tga,
                               g_strerror(errno));
        goto out;
    }
    {
        GeglBuffer* buffer = gimp_drawable_get_buffer(drawable);
        const gboolean written = write_old_tga(buffer, width, height, folder, old_tga, why);
        g_object_unref(buffer);
        if (!written) goto out;
    }

    started = g_get_real_time();
    if (values == NULL) {
        gchar* argv[] = {program, "/ADOBEPI", NULL};
        gimp_progress_set_text("Zarfex: choose an effect in the Zarfex window");
        if (!run_and_wait(argv, NULL, &status, why)) goto out;
    } else {
        gchar seed[16], aa[16];
        gchar* argv[12];
        gint n = 0;
        g_snprintf(seed, sizeof seed, "%d", values->seed);
        g_snprintf(aa, sizeof aa, "%d", values->aa);
        argv[n++] = cli;
        argv[n++] = "render";
        argv[n++] = old_tga;
        argv[n++] = new_tga;
        argv[n++] = "--preset";
        argv[n++] = (gchar*)values->preset;
        if (values->seed >= 0) {
            argv[n++] = "--seed";
            argv[n++] = seed;
        }
        argv[n++] = "--aa";
        argv[n++] = aa;
        argv[n++] = "--force";
        argv[n] = NULL;
        gimp_progress_set_text("Zarfex: rendering");
        err_text = g_string_new(NULL);
        if (!run_and_wait(argv, err_text, &status, why)) goto out;
    }
    ended = describe_status(status);

    /* The result counts only when it was written by this run (a clock that
     * ticks coarsely may stamp it a little before the start). */
    if (g_stat(new_tga, &st) == 0 && (gint64)st.st_mtime >= started / G_USEC_PER_SEC - 2) {
        if (!zx_tga_open(&tga, new_tga, &error)) {
            *why = g_strdup_printf("Zarfex: the result cannot be read.\n%s", error->message);
        } else if (tga.width != width || tga.height != height) {
            *why = g_strdup_printf("Zarfex returned a picture of %d x %d for an image of %d x "
                                   "%d; the image is left as it was.",
                                   tga.width, tga.height, width, height);
        } else if (write_result(drawable, &tga, &bounds, why)) {
            outcome = ZX_DONE;
        }
    } else if (values != NULL) {
        gchar* said = err_text != NULL ? g_strstrip(g_strdup(err_text->str)) : g_strdup("");
        *why = g_strdup_printf("Zarfex could not render the preset %s (%s).%s%s", values->preset,
                               ended, said[0] != '\0' ? "\n" : "", said);
        g_free(said);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = g_strdup_printf("Zarfex stopped without a result: %s.", ended);
    } else if (g_file_test(old_tga, G_FILE_TEST_EXISTS)) {
        /* The program deletes OLD.TGA whenever its plug-in mode ran; an
         * already open Zarfex window only comes to the front instead. */
        *why = g_strdup("Zarfex did not take the image. If a Zarfex window is open, close it "
                        "and run the filter again.");
    } else {
        outcome = ZX_CANCELLED;
    }

out:
    zx_tga_close(&tga);
    if (old_tga != NULL) g_unlink(old_tga);
    if (new_tga != NULL) g_unlink(new_tga);
    if (lock_fd >= 0) close(lock_fd);
    if (err_text != NULL) g_string_free(err_text, TRUE);
    if (error != NULL) g_error_free(error);
    g_free(ended);
    g_free(lock_file);
    g_free(new_tga);
    g_free(old_tga);
    g_free(folder);
    g_free(program);
    g_free(cli);
    return outcome;
}

/* Where the program keeps the preset of its last run (its plug-in mode saves
 * the chosen effect there): Presets/Default.zrf beside the exchange folder. */
static void remember_program_preset(void) {
    gchar* why = NULL;
    gchar* cli = find_program("zarfex-cli", &why);
    gchar* folder = zx_exchange_folder(cli, NULL);
    if (folder != NULL) {
        gchar* user = g_path_get_dirname(folder);
        gchar* preset = g_build_filename(user, "Presets", "Default.zrf", NULL);
        g_strlcpy(last_values.preset, preset, sizeof last_values.preset);
        last_values.seed = -1;
        g_free(preset);
        g_free(user);
    }
    g_free(folder);
    g_free(cli);
    g_free(why);
}

static void run(const gchar* name, gint nparams, const GimpParam* param, gint* nreturn_vals,
                GimpParam** return_vals) {
    static GimpParam values[2];
    const GimpRunMode run_mode =
        nparams > 0 ? (GimpRunMode)param[0].data.d_int32 : GIMP_RUN_NONINTERACTIVE;
    gint32 drawable = nparams > 2 ? param[2].data.d_drawable : -1;
    GimpPDBStatusType status = GIMP_PDB_SUCCESS;
    const ZxValues* chosen = &last_values;
    gchar* why = NULL;
    ZxOutcome outcome;

    gegl_init(NULL, NULL);
    /* Data of another layout (an older plug-in) is left alone. */
    if (gimp_get_data_size(PLUG_IN_PROC) == sizeof last_values)
        gimp_get_data(PLUG_IN_PROC, &last_values);
    *nreturn_vals = 1;
    *return_vals = values;
    values[0].type = GIMP_PDB_STATUS;

    switch (run_mode) {
    case GIMP_RUN_INTERACTIVE:
        chosen = NULL;
        break;
    case GIMP_RUN_NONINTERACTIVE:
        if (nparams != 6 || param[3].data.d_string == NULL || param[3].data.d_string[0] == '\0' ||
            (param[5].data.d_int32 != 1 && param[5].data.d_int32 != 2 &&
             param[5].data.d_int32 != 4)) {
            why = g_strdup("plug-in-zarfex takes a preset file, a seed (-1 for the preset's "
                           "own) and an anti-alias level of 1, 2 or 4.");
            status = GIMP_PDB_CALLING_ERROR;
            break;
        }
        g_strlcpy(last_values.preset, param[3].data.d_string, sizeof last_values.preset);
        last_values.seed = MAX(param[4].data.d_int32, -1);
        last_values.aa = param[5].data.d_int32;
        break;
    case GIMP_RUN_WITH_LAST_VALS:
        if (last_values.preset[0] == '\0') {
            why = g_strdup("Zarfex has no earlier run to repeat.");
            status = GIMP_PDB_CALLING_ERROR;
        }
        break;
    }

    if (status == GIMP_PDB_SUCCESS) {
        gimp_progress_init("Zarfex");
        outcome = exchange(drawable, chosen, &why);
        gimp_progress_end();
        if (outcome == ZX_CANCELLED) status = GIMP_PDB_CANCEL;
        if (outcome == ZX_FAILED) status = GIMP_PDB_EXECUTION_ERROR;
        if (outcome == ZX_DONE) {
            if (chosen == NULL) remember_program_preset();
            gimp_set_data(PLUG_IN_PROC, &last_values, sizeof last_values);
            if (run_mode != GIMP_RUN_NONINTERACTIVE) gimp_displays_flush();
        }
    }
    if (why != NULL) {
        /* A script gets the reason with the failure; a user sees it. */
        if (run_mode == GIMP_RUN_NONINTERACTIVE) {
            *nreturn_vals = 2;
            values[1].type = GIMP_PDB_STRING;
            values[1].data.d_string = why;
        } else {
            gimp_message(why);
        }
    }
    values[0].data.d_status = status;
    gegl_exit();
}
