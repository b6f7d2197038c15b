/* The New-Mail DLL's interface, as the mail client's custom-command
 * interface calls it: RUNPOSTBELL with a pointer to a parameter block.
 *
 * The block keeps the fields of the 16-bit interface in their order, but
 * on this 64-bit platform its two text pointers are native pointers, so
 * the block is larger than the 26 bytes of the 16-bit original and the
 * offsets of the fields after the first pointer differ. A caller fills the
 * C struct below; nobody lays it out by byte offsets. */
#ifndef PBELL_H
#define PBELL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MailParamBlock {
  uint16_t wReserved;          /* not read */
  uint16_t wCommand;           /* the event or command code */
  const char* lpszCommandLine; /* the entry's command text: the notifier's full path */
  const char* lpszMessageIds;  /* identifier text of the selected message(s); may be null */
  uint16_t wMessageCount;      /* number of selected messages */
  uint8_t reserved[12];        /* not read */
} MailParamBlock;

/* Event codes the mail client sends. */
enum {
  PBELL_MENU = 0,
  PBELL_OPEN = 1,
  PBELL_REPLY = 2,
  PBELL_FORWARD = 4,
  PBELL_PRINT = 5,
  PBELL_SAVE = 6,
  PBELL_DELIVERY = 7,
  PBELL_STARTUP = 100,
  PBELL_EXIT = 101,
  PBELL_NEWMAIL = 102
};

/* The size of the command-line buffer: a command line that does not fit,
 * with its terminating NUL, starts nothing. */
#define PBELL_COMMAND_LINE_SIZE 512

/* Starts the notifier for the event in *block; always returns 1, also when
 * nothing was started (an unknown code, a command line too long, a program
 * that cannot be started). */
typedef int32_t (*RUNPOSTBELLPROC)(const MailParamBlock* block);
int32_t RUNPOSTBELL(const MailParamBlock* block);

#ifdef __cplusplus
}
#endif

#endif
