#!/usr/bin/env node
// Runs one DOS session in the DOSBox-X build of the npm package `emulators`,
// headless under node, the way dosbox_e2e.py runs DOSBox: the files of FOLDER
// become drive C:, the configuration's autoexec runs, and once it has ended
// (it echoes the end mark as its last command) every file of the drive is
// written back into FOLDER.  Each picture the emulator showed meanwhile is
// kept in FRAMES as NNN.RGB.Z: a line "width height bytes-per-pixel", then
// the pixels, deflated; emulator.log there holds what DOS wrote to its
// console.
//
//   node run.js FOLDER CONF SECONDS FRAMES
//
// Exit status: 0 the autoexec ended, 124 it did not end in time, 1 the
// emulator would not start, 2 a usage error.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// What the run was doing, for a failure's message.
let phase = 'starting';

const END_MARK = 'RF-AUTOEXEC-END';
// A text screen deflates to a few kilobytes; a run that keeps changing its
// picture stops being recorded here rather than filling the disk.
const MAX_FRAMES = 600;

function driveFiles(folder) {
  const files = [];
  const walk = (dir, prefix) => {
    for (const name of fs.readdirSync(dir)) {
      const full = path.join(dir, name);
      if (fs.statSync(full).isDirectory()) walk(full, prefix + name + '/');
      // A copy of its own: node keeps small files' bytes in a shared pool,
      // and the emulator takes the whole buffer behind a view.
      else files.push({ path: prefix + name, contents: new Uint8Array(fs.readFileSync(full)) });
    }
  };
  walk(folder, '');
  return files;
}

async function copyBack(ci, node, folder, prefix) {
  for (const child of node.nodes || []) {
    if (child.name === '.jsdos') continue;  // the emulator's own configuration
    const name = prefix + child.name;
    if (child.nodes) {
      fs.mkdirSync(path.join(folder, name), { recursive: true });
      await copyBack(ci, child, folder, name + '/');
    } else {
      // The store may hand back more bytes than the file holds: its size
      // in the tree is the file's own.
      const data = await ci.fsReadFile(name);
      fs.writeFileSync(path.join(folder, name), Buffer.from(data.buffer, data.byteOffset, child.size));
    }
  }
}

async function main() {
  const [folder, confFile, secondsText, framesDir] = process.argv.slice(2);
  if (!folder || !confFile || !secondsText || !framesDir) {
    console.error('usage: run.js FOLDER CONF SECONDS FRAMES');
    return 2;
  }
  require('emulators/dist/emulators.js');
  const emu = globalThis.emulators;
  emu.pathPrefix = path.dirname(require.resolve('emulators/dist/emulators.js')) + '/';

  const init = [{ dosboxConf: fs.readFileSync(confFile, 'utf8'), jsdosConf: { version: '8' } }];
  phase = 'running';
  const ci = await emu.dosboxXNode(init.concat(driveFiles(folder)));
  fs.mkdirSync(framesDir, { recursive: true });
  let frames = 0;
  let lastHash = '';
  let log = '';
  let ended = false;
  ci.events().onStdout((text) => {
    log += text;
    if (log.includes(END_MARK)) ended = true;
  });
  ci.events().onFrame((rgb, rgba) => {
    const pixels = rgb || rgba;
    if (!pixels || frames >= MAX_FRAMES) return;
    const hash = crypto.createHash('sha1').update(pixels).digest('hex');
    if (hash === lastHash) return;
    lastHash = hash;
    const width = ci.width();
    const height = ci.height();
    const head = Buffer.from(`${width} ${height} ${pixels.length / (width * height)}\n`);
    fs.writeFileSync(path.join(framesDir, String(frames).padStart(3, '0') + '.RGB.Z'),
                     zlib.deflateSync(Buffer.concat([head, Buffer.from(pixels)]), { level: 1 }));
    frames++;
  });

  const deadline = Date.now() + Number(secondsText) * 1000;
  while (!ended && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
  phase = 'reading the drive back';
  await copyBack(ci, await ci.fsTree(), folder, '');
  fs.writeFileSync(path.join(framesDir, 'emulator.log'), log);
  phase = 'ending';
  await ci.exit();
  return ended ? 0 : 124;
}

// The emulator's errors can quote its whole script: a line of each, cut short.
const shortText = (text) => String(text).split('\n').slice(0, 8).map((l) => l.slice(0, 200)).join('\n');

process.on('uncaughtException', (e) => {
  console.error('the emulator failed while ' + phase + ': ' + shortText((e && e.stack) || e) + (e && e.errno ? ' (errno ' + e.errno + ')' : ''));
  process.exit(1);
});

main().then((status) => process.exit(status), (e) => {
  console.error('the emulator failed while ' + phase + ': ' + shortText((e && e.stack) || e));
  process.exit(1);
});
