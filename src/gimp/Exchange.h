/* The plug-in's side of the exchange with Zarfex, free of libgimp so it can be
 * tested on its own: where the programs and the exchange folder are, and the
 * two TGA files (OLD.TGA written here, NEW.TGA read back). */
#ifndef ZARFEX_GIMP_EXCHANGE_H
#define ZARFEX_GIMP_EXCHANGE_H

#include <glib.h>
#include <stdio.h>

G_BEGIN_DECLS

#define ZX_ERROR (zx_error_quark())
GQuark zx_error_quark(void);

/* TGA's own limit: sizes are 16-bit fields. */
#define ZX_TGA_MAX_SIDE 65535

/* The full path of program NAME ("zarfex", "zarfex-cli"), looked for in the
 * folder named by ZARFEX_BIN_DIR, then in the folder named by the file
 * "zarfex-gimp.path" in SELF_DIR (the installer writes it beside the module),
 * then on PATH. NULL when none of them holds it; *LOOKED_IN then says where
 * it was looked for. */
gchar* zx_find_program(const gchar* name, const gchar* self_dir, gchar** looked_in);

/* The exchange folder as the program computes it without being asked: under
 * ZARFEX_HOME when set, else under XDG_DATA_HOME (when absolute), else under
 * the home folder. Not created. */
gchar* zx_default_exchange_folder(void);

/* The exchange folder: what "CLI plugin folder" prints when CLI is given and
 * answers with an existing absolute folder, else zx_default_exchange_folder()
 * created with mode 0700. NULL with ERROR when no folder can be had. */
gchar* zx_exchange_folder(const gchar* cli, GError** error);

/* An uncompressed 24-bit TGA header, first row at the top. */
gboolean zx_tga_write_header(FILE* file, gint width, gint height);

/* Turns WIDTH pixels of RGB into BGR or back, in place. */
void zx_swap_red_blue(guchar* row, gint width);

/* Reading an uncompressed true-colour TGA (24 or 32 bits, any pixel order)
 * row by row. */
typedef struct {
    FILE* file;
    gint width;
    gint height;
    gint bytes_per_pixel;
    gboolean top_down;
    gboolean right_to_left;
    goffset data_offset;
    guchar* row; /* one stored row */
} ZxTgaReader;

gboolean zx_tga_open(ZxTgaReader* reader, const gchar* path, GError** error);
/* Row Y counted from the top, as RGB bytes: WIDTH * 3 of them at RGB. */
gboolean zx_tga_read_row(ZxTgaReader* reader, gint y, guchar* rgb, GError** error);
void zx_tga_close(ZxTgaReader* reader);

G_END_DECLS

#endif
