/* The yardstick of the send benchmark: the least that `kel /F` with SSM
 * notices must do, in C with stdio and nothing else. Run in the BBS's main
 * directory, it reads each start-up file once (CONFIG.DAT, STATUS.DAT,
 * NETWORKS.DAT, USER.LST, CONFIG.KEL, KEL.STR, MENUS.KEL, HELP.KEL and the
 * first network's BBSDATA.IND), reads BBSDATA.NET once, reads the network
 * directory's BBSLIST.NET, CONNECT.NET, BINKP.NET, SUBS.LST and CATEG.NET
 * (those present) whole and counts their lines in one buffered pass, as any
 * send that checks the network's files must before it sends, reads each
 * information file once, writes the dots and the "Reading File" lines
 * through one buffered stream, and appends each update to p2.net and each
 * notice to p7.net with one write: the same bytes as kel, dates aside.
 * CONFIG.KEL goes back as kel writes it, with the same syncs.
 *
 * It knows the names as the benchmark's fixture writes them (upper case) and
 * reads the notice text from KEL.STR, so its packets have kel's sizes.
 *
 * Usage: minimal_send (in the BBS's main directory) */

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum {
  NET_HEADER_SIZE = 24,
  UPDATE_HEADER_SIZE = 98,
  NODE_RECORD_SIZE = 68,
  MAX_BODY = 30000,
  NOTICE_TEXT_MAX = 99,
  TEXT_FAREWELL = 3,
  TEXT_NOTICE = 32,
  SET_FBACK_ON_UPDATE = 0x0004,
  SET_SEND_SSM = 0x0020
};

struct bytes {
  unsigned char* data;
  size_t size;
  int found;
};

/* At most `limit` bytes from the start of the file; empty when it is missing. */
static struct bytes read_file(const char* path, size_t limit) {
  struct bytes b = {NULL, 0, 0};
  FILE* f = fopen(path, "rb");
  if (f == NULL) return b;
  b.found = 1;
  if (fseek(f, 0, SEEK_END) == 0) {
    long size = ftell(f);
    if (size > 0) {
      b.size = (size_t)size < limit ? (size_t)size : limit;
      b.data = malloc(b.size);
      rewind(f);
      b.size = b.data == NULL ? 0 : fread(b.data, 1, b.size, f);
    }
  }
  fclose(f);
  return b;
}

static const size_t WHOLE = (size_t)-1;

/* A DOS prefix of a fixed-width field as a host prefix. */
static void host_prefix(char* out, size_t out_size, const unsigned char* field, size_t width) {
  size_t n = 0;
  while (n < width && n + 1 < out_size && field[n] != 0) {
    out[n] = field[n] == '\\' ? '/' : (char)field[n];
    ++n;
  }
  out[n] = 0;
}

static void read_in(const char* prefix, const char* name, size_t limit, struct bytes* keep) {
  char path[512];
  snprintf(path, sizeof path, "%s%s", prefix, name);
  struct bytes b = read_file(path, limit);
  if (keep != NULL) {
    *keep = b;
  } else {
    free(b.data);
  }
}

/* The lines of a file, read whole through one buffer; 0 when it is missing. */
static size_t count_lines(const char* prefix, const char* name) {
  static char buffer[64 * 1024];
  char path[512];
  snprintf(path, sizeof path, "%s%s", prefix, name);
  FILE* f = fopen(path, "rb");
  if (f == NULL) return 0;
  size_t lines = 0, got;
  char last = '\n';
  while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) {
    for (const char* p = buffer; (p = memchr(p, '\n', (size_t)(buffer + got - p))) != NULL; ++p)
      ++lines;
    last = buffer[got - 1];
  }
  fclose(f);
  return lines + (last != '\n');
}

/* The lines of the network's files, kept so that their count is not left out. */
static volatile size_t network_lines;

static void put16(unsigned char* p, unsigned v) {
  p[0] = (unsigned char)(v & 0xFF);
  p[1] = (unsigned char)(v >> 8);
}

static void put32(unsigned char* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

static void net_header(unsigned char* h, unsigned own_node, unsigned main_type, unsigned minor,
                       size_t nodes, uint32_t length, unsigned method) {
  memset(h, 0, NET_HEADER_SIZE);
  put16(h + 2, 1);
  put16(h + 4, own_node);
  put16(h + 6, 1);
  put16(h + 8, main_type);
  put16(h + 10, minor);
  put16(h + 12, (unsigned)nodes);
  put32(h + 14, (uint32_t)time(NULL));
  put32(h + 18, length);
  put16(h + 22, method);
}

/* Text n of KEL.STR, plain or scrambled. */
static void string_text(const struct bytes* str, int n, char* out, size_t out_size) {
  out[0] = 0;
  if (str->size < 3) return;
  int scrambled = str->size >= 7 && str->data[0] == 0x00 && str->data[1] == 0xFF &&
                  str->data[2] == 0xFF && str->data[3] == 0x00;
  size_t header = scrambled ? 7 : 3;
  size_t length = (size_t)(signed char)str->data[scrambled ? 4 : 2];
  unsigned char key = scrambled ? str->data[5] : 0;
  size_t at = header + (size_t)(n - 1) * length;
  size_t i = 0;
  for (; i < length && i + 1 < out_size && at + i < str->size; ++i) {
    unsigned char c = str->data[at + i];
    if (c == 0 || (c ^ key) == 0) break;
    out[i] = (char)(c ^ key);
  }
  out[i] = 0;
}

struct network {
  char name[17];
  char dir[80];
  unsigned own_node;
  unsigned char* nodes; /* the node numbers, 16 bits each */
  size_t count;
};

static void send(const struct network* net, const char* file, const char* sent_as, unsigned minor,
                 const char* notice_format, int with_notice, FILE* p2, FILE* p7) {
  struct bytes body;
  read_in(net->dir, file, MAX_BODY, &body);
  if (!body.found) return;
  size_t list = 2 * net->count;
  size_t size = NET_HEADER_SIZE + list + UPDATE_HEADER_SIZE + body.size;
  unsigned char* packet = calloc(1, size);
  if (packet == NULL) return;
  net_header(packet, net->own_node, 22, minor, net->count,
             (uint32_t)(UPDATE_HEADER_SIZE + body.size), 42);
  memcpy(packet + NET_HEADER_SIZE, net->nodes, list);
  unsigned char* update = packet + NET_HEADER_SIZE + list;
  const unsigned char lead_in[4] = {0xFF, 0x00, 0xFF, 0xFF};
  memcpy(update, lead_in, 4);
  memcpy(update + 4, "KELP", 4);
  memcpy(update + 8, packet, NET_HEADER_SIZE);
  memcpy(update + 33, "NC", 2);
  update[97] = 0xFF;
  if (body.size > 0) memcpy(update + UPDATE_HEADER_SIZE, body.data, body.size);

  char* dots = malloc(net->count + 1);
  if (dots != NULL) {
    memset(dots, '.', net->count);
    fwrite(dots, 1, net->count, stdout);
    free(dots);
  }
  fputs("\nReading File\n", stdout);
  fwrite(packet, 1, size, p2);

  if (with_notice) {
    char text[NOTICE_TEXT_MAX + 1];
    snprintf(text, sizeof text, notice_format, net->name, sent_as);
    size_t text_length = strlen(text);
    size_t notice_size = NET_HEADER_SIZE + list + text_length;
    unsigned char* notice = malloc(notice_size);
    if (notice != NULL) {
      net_header(notice, net->own_node, 15, 0, net->count, (uint32_t)text_length, 0);
      memcpy(notice + NET_HEADER_SIZE, net->nodes, list);
      memcpy(notice + NET_HEADER_SIZE + list, text, text_length);
      fwrite(notice, 1, notice_size, p7);
      free(notice);
    }
  }
  free(packet);
  free(body.data);
}

/* A packet file appended to without a buffer, so each packet is one write. */
static FILE* open_packets(const char* dir, const char* name) {
  char path[512];
  snprintf(path, sizeof path, "%s%s", dir, name);
  FILE* f = fopen(path, "ab");
  if (f != NULL) setvbuf(f, NULL, _IONBF, 0);
  return f;
}

/* The settings go back whole at exit, as kel keeps them: written under a
 * temporary name, synced, renamed over the old file, and the directory synced,
 * so that a power failure leaves the old record or the new. */
static void save_settings(const char* data, const struct bytes* settings) {
  char path[512], temp[512];
  snprintf(path, sizeof path, "%sCONFIG.KEL", data);
  snprintf(temp, sizeof temp, "%skel-config-%d.tmp", data, (int)getpid());
  FILE* f = fopen(temp, "wb");
  if (f == NULL) return;
  setvbuf(f, NULL, _IONBF, 0);
  const int whole =
      fwrite(settings->data, 1, settings->size, f) == settings->size && fsync(fileno(f)) == 0;
  fclose(f);
  if (!whole || rename(temp, path) != 0) {
    remove(temp);
    return;
  }
  const int dir = open(data[0] != 0 ? data : ".", O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

/* The farewell line, centred, its colour codes left out as in kel's transcript. */
static void farewell(const struct bytes* str) {
  char text[256], shown[256];
  string_text(str, TEXT_FAREWELL, text, sizeof text);
  size_t n = 0;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == 3) {
      if (p[1] != 0) ++p;
      continue;
    }
    shown[n++] = *p;
  }
  shown[n] = 0;
  printf("\n\n%*s%s\n", 40 - (int)n / 2, "", shown);
}

int main(void) {
  struct bytes config = read_file("CONFIG.DAT", WHOLE);
  if (config.size < 285) {
    fputs("minimal_send: no CONFIG.DAT\n", stderr);
    return 1;
  }
  char gfiles[82], data[82];
  host_prefix(gfiles, sizeof gfiles, config.data + 123, 81);
  host_prefix(data, sizeof data, config.data + 204, 81);

  struct bytes networks, settings, str;
  read_in(data, "STATUS.DAT", WHOLE, NULL);
  read_in(data, "NETWORKS.DAT", WHOLE, &networks);
  read_in(data, "USER.LST", WHOLE, NULL);
  read_in(data, "CONFIG.KEL", WHOLE, &settings);
  read_in(gfiles, "KEL.STR", WHOLE, &str);
  read_in(gfiles, "MENUS.KEL", WHOLE, NULL);
  read_in(gfiles, "HELP.KEL", WHOLE, NULL);
  if (networks.size < 100 || settings.size < 874) {
    fputs("minimal_send: no network or no settings\n", stderr);
    return 1;
  }

  struct network net;
  memset(&net, 0, sizeof net);
  memcpy(net.name, networks.data + 1, 16);
  host_prefix(net.dir, sizeof net.dir, networks.data + 17, 69);
  net.own_node = (unsigned)(networks.data[86] | networks.data[87] << 8);
  unsigned flags = (unsigned)(settings.data[872] | settings.data[873] << 8);

  read_in(net.dir, "BBSDATA.IND", WHOLE, NULL);
  struct bytes node_list;
  read_in(net.dir, "BBSDATA.NET", WHOLE, &node_list);
  net.count = node_list.size / NODE_RECORD_SIZE;
  if (net.count > 0xFFFF) net.count = 0xFFFF;
  net.nodes = malloc(2 * net.count + 1);
  if (net.nodes == NULL) return 1;
  for (size_t i = 0; i < net.count; ++i) memcpy(net.nodes + 2 * i, node_list.data + i * 68, 2);

  static const char* const NETWORK_FILES[] = {"BBSLIST.NET", "CONNECT.NET", "BINKP.NET", "SUBS.LST",
                                              "CATEG.NET"};
  for (size_t i = 0; i < sizeof NETWORK_FILES / sizeof NETWORK_FILES[0]; ++i)
    network_lines += count_lines(net.dir, NETWORK_FILES[i]);

  char notice_format[256];
  string_text(&str, TEXT_NOTICE, notice_format, sizeof notice_format);
  int with_notice = (flags & SET_SEND_SSM) != 0;
  FILE* p2 = open_packets(net.dir, "p2.net");
  FILE* p7 = with_notice ? open_packets(net.dir, "p7.net") : NULL;
  if (p2 == NULL || (with_notice && p7 == NULL)) return 1;

  send(&net, "BBSLIST.NET", "bbslist.net", 1, notice_format, with_notice, p2, p7);
  send(&net, "CONNECT.NET", "connect.net", 2, notice_format, with_notice, p2, p7);
  if (flags & SET_FBACK_ON_UPDATE)
    send(&net, "FBACKHDR.NET", "FBACKHDR.NET", 5, notice_format, with_notice, p2, p7);

  fclose(p2);
  if (p7 != NULL) fclose(p7);
  save_settings(data, &settings);
  farewell(&str);
  return 0;
}
