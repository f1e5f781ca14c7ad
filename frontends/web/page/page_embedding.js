// The messages between the page and a page that frames it (the README's "embedding API").
//
// The page takes messages only from the window that frames it, and only when that window is on
// the page's own origin or on one that intro_config.js lists; it posts its own only to that
// window, addressed to that origin, so no other site reads them. Messages are objects whose
// `type` starts with "intro-"; others (a framework's, a browser extension's) are not ours and
// are left alone. What the page refuses is answered with an intro-error to its sender, addressed
// to the sender's own origin (where it has one), and told on the console.
//
//   taken:  {type: 'intro-play', bytes, name}  a show's file: an ArrayBuffer, a typed array or a
//                                              Blob; name is optional
//           {type: 'intro-stop'}               ends the show playing at once
//           {type: 'intro-mute', muted}        muted: true (the default) or false
//           {type: 'intro-volume', volume}     0 to 100
//   posted: {type: 'intro-ready'}              messages are taken from now on (those that came
//                                              earlier were kept, and are taken now, in order)
//           {type: 'intro-playing', name}
//           {type: 'intro-ended', name, stopped}   stopped: ended early (stop, another show)
//           {type: 'intro-error', message}     also for the refusals, with `refused`: the type
export class Embedding {
  // originAllowed(origin): whether shows may come from there. commands: {play(bytes, name),
  // stop(), mute(muted), volume(volume)}; each returns an error message, or nothing.
  constructor(originAllowed, commands) {
    this.originAllowed = originAllowed;
    this.commands = commands;
    this.framed = window.parent !== window;
    this.queue = [];  // commands that came before the page was ready
    this.isReady = false;
    // Where the framing page is, as the browser says (location.ancestorOrigins) or, where it does
    // not, as the address it came from suggests; a wrong guess only means that nothing arrives
    // before its first message, whose origin the browser vouches for.
    this.parentOrigin = null;
    if (this.framed) {
      let claimed = location.ancestorOrigins?.[0] ?? null;
      try { claimed ??= document.referrer ? new URL(document.referrer).origin : null; } catch { /* none */ }
      if (claimed && originAllowed(claimed)) {
        this.parentOrigin = claimed;
      } else if (claimed) {
        console.warn(`intro: the page that frames this one is on ${claimed}, which is not among ` +
                     'the origins intro_config.js lists: it can hand over no shows and hears nothing');
      }
    }
    window.addEventListener('message', (e) => this.receive(e));
  }

  // The page can take shows: the messages kept until now are taken.
  ready() {
    this.isReady = true;
    this.post('intro-ready');
    for (const data of this.queue.splice(0)) this.take(data);
  }

  post(type, fields = {}) {
    if (this.framed && this.parentOrigin) window.parent.postMessage({type, ...fields}, this.parentOrigin);
  }

  receive(e) {
    const d = e.data;
    if (!d || typeof d !== 'object' || typeof d.type !== 'string' || !d.type.startsWith('intro-'))
      return;
    if (d.type === 'intro-ready' || d.type === 'intro-playing' || d.type === 'intro-ended' ||
        d.type === 'intro-error') {
      return;  // our own kind of message, posted to a window that frames another player
    }
    if (!this.framed || e.source !== window.parent) {
      this.refuse(e, 'this player takes messages only from the page that frames it');
      return;
    }
    if (!this.originAllowed(e.origin)) {
      this.refuse(e, `this player takes messages only from its own site and the ones its ` +
                     `intro_config.js lists, and ${e.origin} is not one of them`);
      return;
    }
    this.parentOrigin = e.origin;
    if (this.isReady) this.take(d);
    else this.queue.push(d);
  }

  take(d) {
    const command = {
      'intro-play': () => this.commands.play(d.bytes, d.name),
      'intro-show': () => this.commands.play(d.bytes, d.name),  // its name in earlier versions
      'intro-stop': () => this.commands.stop(),
      'intro-mute': () => this.commands.mute(d.muted),
      'intro-volume': () => this.commands.volume(d.volume),
    }[d.type];
    const error = command ? command() : `${d.type} is no message this player knows`;
    if (error) {
      console.warn(`intro: a message (${d.type}) was refused: ${error}`);
      this.post('intro-error', {message: error, refused: d.type});
    }
  }

  refuse(e, why) {
    console.warn(`intro: a message (${e.data.type}) from ${e.origin} was refused: ${why}`);
    // Answered only where the sender can be reached at its own origin.
    if (e.source && e.origin !== 'null') {
      try {
        e.source.postMessage({type: 'intro-error', message: why, refused: e.data.type}, e.origin);
      } catch { /* the sender has gone */ }
    }
  }
}
