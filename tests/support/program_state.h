// The program's state as a test program starts, put back between tests so
// that no test sees what an earlier one left behind.
//
//   void SetUp() override
//   {
//       reset_program_state();             // first: then the fixture's own
//       opt.auto_tree = 0;
//   }
//   void TearDown() override { reset_program_state(); }
//
// Put back: the option defaults (as the program sets them before it reads
// zel.opt) and the configuration's lists, commands, colours and bookmarks;
// an empty file list in the normal work mode with the mask "*" and the
// cursor record zeroed; no archive and no panelizer; empty histories, find
// results, directory tree and undo log; the paths and state file names
// empty; the hooks, listeners, prompts, clocks and the files read as the
// program starts with them; the menus' look. The console, the current
// directory and the environment are the fixture's.
#pragma once

void reset_program_state();
