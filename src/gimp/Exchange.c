/* The plug-in's side of the exchange with Zarfex: programs, folder, TGA files. */
#include "Exchange.h"

#include <errno.h>
#include <glib/gstdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

/* Every error set in this file uses this domain with code 0. */
GQuark zx_error_quark(void) {
    return g_quark_from_static_string("zarfex-gimp-error");
}

/* Size of the fixed TGA header; an ID field and any colour map follow it before the pixels. */
#define TGA_HEADER 18

/* DIR/NAME when that is an executable file. */
static gchar* executable_in(const gchar* dir, const gchar* name) {
    gchar* path;
    /* An unset or empty folder is skipped so the search falls through to the next place. */
    if (dir == NULL || dir[0] == '\0') return NULL;
    path = g_build_filename(dir, name, NULL);
    /* The regular-file test matters because a folder with search permission would also pass X_OK. */
    if (g_file_test(path, G_FILE_TEST_IS_REGULAR) && g_access(path, X_OK) == 0) return path;
    g_free(path);
    return NULL;
}

/* The folder named on the first line of SELF_DIR/zarfex-gimp.path, or NULL. */
static gchar* folder_from_path_file(const gchar* self_dir) {
    gchar *file, *text = NULL, *folder = NULL;
    if (self_dir == NULL) return NULL;
    file = g_build_filename(self_dir, "zarfex-gimp.path", NULL);
    if (g_file_get_contents(file, &text, NULL, NULL)) {
        /* Only the first line counts; surrounding blanks are stripped, and an empty line yields
           NULL. */
        gchar* end = strchr(text, '\n');
        if (end != NULL) *end = '\0';
        g_strstrip(text);
        if (text[0] != '\0') folder = g_strdup(text);
    }
    g_free(text);
    g_free(file);
    return folder;
}

gchar* zx_find_program(const gchar* name, const gchar* self_dir, gchar** looked_in) {
    const gchar* env_dir = g_getenv("ZARFEX_BIN_DIR");
    gchar* file_dir = folder_from_path_file(self_dir);
    /* The first place that holds the program wins, even if a later place holds it too. */
    gchar* found = executable_in(env_dir, name);
    if (found == NULL) found = executable_in(file_dir, name);
    if (found == NULL) found = g_find_program_in_path(name);
    /* *looked_in is set only on failure and lists only the places that were actually given, always
       ending with PATH; the caller frees it. */
    if (found == NULL && looked_in != NULL) {
        GString* where = g_string_new(NULL);
        if (env_dir != NULL && env_dir[0] != '\0')
            g_string_append_printf(where, "%s (ZARFEX_BIN_DIR), ", env_dir);
        if (file_dir != NULL) g_string_append_printf(where, "%s (zarfex-gimp.path), ", file_dir);
        g_string_append(where, "PATH");
        *looked_in = g_string_free(where, FALSE);
    }
    g_free(file_dir);
    return found;
}

gchar* zx_default_exchange_folder(void) {
    const gchar* home = g_getenv("ZARFEX_HOME");
    const gchar* data = g_getenv("XDG_DATA_HOME");
    if (home != NULL && home[0] != '\0')
        return g_build_filename(home, ".local", "share", "zarfex", "Temp", NULL);
    /* A relative XDG_DATA_HOME is ignored and the home folder is used instead. */
    if (data != NULL && data[0] == '/') return g_build_filename(data, "zarfex", "Temp", NULL);
    home = g_getenv("HOME");
    if (home == NULL || home[0] == '\0') home = g_get_home_dir();
    return g_build_filename(home, ".local", "share", "zarfex", "Temp", NULL);
}

/* What "CLI plugin folder" answers, when it answers with a folder. */
static gchar* ask_program_for_folder(const gchar* cli) {
    gchar* argv[] = {(gchar*)cli, "plugin", "folder", NULL};
    gchar *out = NULL, *folder = NULL;
    gint status = 0;
    if (cli == NULL) return NULL;
    /* The answer counts only when the program started, exited normally with status 0 and printed
       something; its error output is discarded. */
    if (g_spawn_sync(NULL, argv, NULL, G_SPAWN_STDERR_TO_DEV_NULL, NULL, NULL, &out, NULL, &status,
                     NULL) &&
        WIFEXITED(status) && WEXITSTATUS(status) == 0 && out != NULL) {
        gchar* end = strchr(out, '\n');
        if (end != NULL) *end = '\0';
        /* Only the first line is read, and it must be an absolute path to an existing folder;
           anything else yields NULL, so the caller falls back to the default folder. */
        if (out[0] == '/' && g_file_test(out, G_FILE_TEST_IS_DIR)) folder = g_strdup(out);
    }
    g_free(out);
    return folder;
}

gchar* zx_exchange_folder(const gchar* cli, GError** error) {
    gchar* folder = ask_program_for_folder(cli);
    if (folder != NULL) return folder;
    folder = zx_default_exchange_folder();
    /* Mode 0700 applies only to folders created here; a folder that already exists keeps its mode. */
    if (g_mkdir_with_parents(folder, 0700) != 0 || !g_file_test(folder, G_FILE_TEST_IS_DIR)) {
        g_set_error(error, ZX_ERROR, 0, "Cannot create the exchange folder %s: %s", folder,
                    g_strerror(errno));
        g_free(folder);
        return NULL;
    }
    return folder;
}

/* Only the low 16 bits of each side are stored, little-endian, so callers must stay within
   ZX_TGA_MAX_SIDE: width 1000 gives bytes E8 03. */
gboolean zx_tga_write_header(FILE* file, gint width, gint height) {
    guchar h[TGA_HEADER] = {0};
    h[2] = 2; /* uncompressed true colour */
    h[12] = (guchar)(width & 0xFF);
    h[13] = (guchar)(width >> 8);
    h[14] = (guchar)(height & 0xFF);
    h[15] = (guchar)(height >> 8);
    /* 24 bits per pixel and no alpha; the pixels that follow must be BGR, which is why
       zx_swap_red_blue exists. */
    h[16] = 24;
    h[17] = 0x20; /* first row at the top */
    return fwrite(h, 1, sizeof h, file) == sizeof h;
}

void zx_swap_red_blue(guchar* row, gint width) {
    gint x;
    for (x = 0; x < width; ++x, row += 3) {
        guchar red = row[0];
        row[0] = row[2];
        row[2] = red;
    }
}

static gboolean fail_open(ZxTgaReader* reader, GError** error, const gchar* path,
                          const gchar* why) {
    g_set_error(error, ZX_ERROR, 0, "%s: %s", path, why);
    /* Every failure path thus leaves the reader closed and empty. */
    zx_tga_close(reader);
    return FALSE;
}

gboolean zx_tga_open(ZxTgaReader* reader, const gchar* path, GError** error) {
    guchar h[TGA_HEADER];
    struct stat st;
    gint type, depth, map_type, map_length, map_bits;
    guint64 needed;

    /* Zeroing first lets zx_tga_close run on any failure path, since file and row start out NULL. */
    memset(reader, 0, sizeof *reader);
    reader->file = g_fopen(path, "rb");
    if (reader->file == NULL) {
        g_set_error(error, ZX_ERROR, 0, "Cannot open %s: %s", path, g_strerror(errno));
        return FALSE;
    }
    if (fread(h, 1, sizeof h, reader->file) != sizeof h)
        return fail_open(reader, error, path, "too short for a TGA file");
    map_type = h[1];
    type = h[2];
    map_length = h[5] | (h[6] << 8);
    map_bits = h[7];
    reader->width = h[12] | (h[13] << 8);
    reader->height = h[14] | (h[15] << 8);
    depth = h[16];
    reader->right_to_left = (h[17] & 0x10) != 0;
    reader->top_down = (h[17] & 0x20) != 0;
    /* Colour-mapped image types are refused, but a colour map may still be present (map_type 1);
       it is skipped through data_offset. */
    if (type != 2 || (depth != 24 && depth != 32) || map_type > 1)
        return fail_open(reader, error, path, "not an uncompressed 24- or 32-bit TGA file");
    if (reader->width == 0 || reader->height == 0)
        return fail_open(reader, error, path, "the TGA file holds no pixels");
    reader->bytes_per_pixel = depth / 8;
    /* Pixels start after the header, the ID field of h[0] bytes and the map: 256 entries of 24
       bits give 18 + 0 + 768 = 786. */
    reader->data_offset =
        TGA_HEADER + h[0] + (map_type == 1 ? (goffset)map_length * ((map_bits + 7) / 8) : 0);
    /* Computed in 64 bits, so 65535 x 65535 x 4 plus the offset cannot wrap. */
    needed = (guint64)reader->data_offset +
             (guint64)reader->width * reader->height * reader->bytes_per_pixel;
    /* A file shorter than header plus all rows is refused here rather than at some later row. */
    if (fstat(fileno(reader->file), &st) != 0 || !S_ISREG(st.st_mode) ||
        (guint64)st.st_size < needed)
        return fail_open(reader, error, path, "the TGA file is cut short");
    reader->row = g_try_malloc((gsize)reader->width * reader->bytes_per_pixel);
    if (reader->row == NULL) return fail_open(reader, error, path, "out of memory");
    return TRUE;
}

gboolean zx_tga_read_row(ZxTgaReader* reader, gint y, guchar* rgb, GError** error) {
    const gsize row_bytes = (gsize)reader->width * reader->bytes_per_pixel;
    /* Bottom-up files store the top row last: with height 100, row 0 is stored row 99. */
    const gint stored = reader->top_down ? y : reader->height - 1 - y;
    const gint bpp = reader->bytes_per_pixel;
    gint x;
    /* Each row is sought afresh, so rows may be read in any order. */
    if (y < 0 || y >= reader->height ||
        fseeko(reader->file, reader->data_offset + (goffset)stored * (goffset)row_bytes,
               SEEK_SET) != 0 ||
        fread(reader->row, 1, row_bytes, reader->file) != row_bytes) {
        g_set_error(error, ZX_ERROR, 0, "Cannot read row %d of the result", y);
        return FALSE;
    }
    for (x = 0; x < reader->width; ++x) {
        /* Right-to-left files are mirrored back, and stored BGR(A) bytes become RGB, dropping a
           32-bit alpha byte. */
        const guchar* p =
            reader->row + (gsize)(reader->right_to_left ? reader->width - 1 - x : x) * (gsize)bpp;
        rgb[3 * x] = p[2];
        rgb[3 * x + 1] = p[1];
        rgb[3 * x + 2] = p[0];
    }
    return TRUE;
}

void zx_tga_close(ZxTgaReader* reader) {
    if (reader->file != NULL) fclose(reader->file);
    g_free(reader->row);
    /* Resetting the fields makes a second close do nothing. */
    reader->file = NULL;
    reader->row = NULL;
}
