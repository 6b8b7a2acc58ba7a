// The consultation page: it starts a session, puts each question with its
// choices, takes the answer, shows Why?, Info, How? and Why not? on request,
// and the conclusions and the goal report at the end. Every text from the
// knowledge base goes in as text, never as markup. The session id travels
// in the address (#session=ID), so a reload goes on where it was.
"use strict";

const $ = (id) => document.getElementById(id);
let session = null; // the state the server gave last
let chosen = null;  // the choice picked, or null

function show(id, visible) { $(id).hidden = !visible; }

function say(text) { $("status").textContent = text; }

function alertText(text) {
  $("alert").textContent = text;
  show("alert", Boolean(text));
}

class ServerError extends Error {
  constructor(status, message) { super(message); this.status = status; }
}

async function call(method, path, body) {
  let response;
  try {
    response = await fetch(path, {
      method,
      headers: body === undefined ? {} : { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
  } catch (e) {
    throw new ServerError(0, "The server cannot be reached. Check the connection and try again.");
  }
  if (response.status === 204) return null;
  let data = null;
  try { data = await response.json(); } catch (e) { data = null; }
  if (!response.ok) {
    const message = data && data.error ? data.error.message : "The server answered " + response.status + ".";
    throw new ServerError(response.status, message);
  }
  return data;
}

function failed(error) {
  if (error.status === 404 && session) {
    alertText("This consultation has ended or expired. Start a new one.");
    forget();
  } else {
    alertText(error.message);
  }
}

function forget() {
  session = null;
  history.replaceState(null, "", location.pathname);
  show("question", false);
  show("report", false);
  show("conclusions-box", false);
  show("start", true);
}

// An explanation as the server gives it: a How?/Why not? tree as nested
// lists of its lines, Why? as its listing, Info as its text.
function treeNode(node) {
  const li = document.createElement("li");
  li.textContent = node.text || "";
  if (node.children && node.children.length) {
    const list = document.createElement("ul");
    for (const child of node.children) list.appendChild(treeNode(child));
    li.appendChild(list);
  }
  return li;
}

function explanationNode(value) {
  if (!value || typeof value !== "object") return document.createTextNode(value ? String(value) : "");
  if (value.tree) {
    const list = document.createElement("ul");
    list.className = "tree";
    list.appendChild(treeNode(value.tree));
    return list;
  }
  const pre = document.createElement("pre");
  if (value.type === "info" && value.text == null) pre.textContent = "No information is given for this question.";
  else if (Array.isArray(value.lines)) pre.textContent = value.lines.join("\n");
  else if (typeof value.text === "string") pre.textContent = value.text;
  else pre.textContent = "There is nothing more to say about it.";
  return pre;
}

function putExplanation(id, explanation) {
  const box = $(id);
  box.replaceChildren(explanationNode(explanation));
  box.hidden = false;
}

function render(state) {
  session = state;
  history.replaceState(null, "", "#session=" + state.session);
  show("start", false);
  alertText("");
  $("subtitle").textContent = state.kb;
  show("conclusions-box", state.conclusions.length > 0);
  $("conclusions").textContent = state.conclusions.join("\n");
  if (state.question) {
    putQuestion(state.question);
    show("report", false);
  } else {
    show("question", false);
    putReport(state);
  }
}

function putQuestion(q) {
  show("question", true);
  $("question-text").textContent = q.text;
  $("question-object").textContent = q.object ? "About: " + q.object : "";
  $("answer-error").hidden = true;
  for (const id of ["why", "info"]) {
    show(id, false);
    $(id + "-button").setAttribute("aria-expanded", "false");
  }
  chosen = null;
  const buttons = $("choice-buttons");
  buttons.replaceChildren();
  for (const choice of q.choices || []) {
    const b = document.createElement("button");
    b.type = "button";
    b.className = "choice";
    b.setAttribute("role", "radio");
    b.setAttribute("aria-checked", "false");
    const label = choice.relation === "is" || choice.relation === "=" ? choice.value : choice.relation + " " + choice.value;
    b.textContent = label;
    b.addEventListener("click", () => {
      chosen = choice;
      for (const other of buttons.children) other.setAttribute("aria-checked", String(other === b));
      $("value").value = choice.value;
      $("relation").value = choice.relation;
    });
    buttons.appendChild(b);
  }
  show("choices", (q.choices || []).length > 0);
  const relation = $("relation");
  relation.replaceChildren();
  for (const r of q.relations && q.relations.length ? q.relations : ["is"]) {
    const o = document.createElement("option");
    o.value = r;
    o.textContent = r;
    relation.appendChild(o);
  }
  $("value").value = "";
  $("value").inputMode = q.numbers_only ? "decimal" : "text";
  const c = q.certainty || { minimum: 1, maximum: 1, default: 1 };
  const asks = c.minimum < c.maximum;
  show("certainty-row", asks);
  $("certainty").min = c.minimum;
  $("certainty").max = c.maximum;
  $("certainty").value = c.default;
  $("certainty-range").textContent = c.minimum + " to " + c.maximum;
  say("Question: " + q.text);
  $("question-text").focus();
}

function valueText(v) {
  const relation = v.relation === "is" ? "" : v.relation + " ";
  return relation + v.value + " (certainty " + Number(v.certainty).toFixed(2) + ")";
}

function putReport(state) {
  show("report", true);
  const list = $("goals");
  list.replaceChildren();
  for (const goal of state.goals) {
    const li = document.createElement("li");
    const name = document.createElement("strong");
    name.textContent = goal.object + " " + goal.attribute;
    li.appendChild(name);
    if (!goal.values.length) {
      li.appendChild(document.createTextNode(": no value was found"));
    }
    for (const v of goal.values) {
      const details = document.createElement("details");
      const summary = document.createElement("summary");
      summary.textContent = valueText(v) + " \u2014 How?";
      details.appendChild(summary);
      const body = document.createElement("div");
      body.className = "explanation";
      details.appendChild(body);
      details.addEventListener("toggle", async () => {
        if (!details.open || body.childNodes.length) return;
        try {
          const r = await call("POST", "/api/sessions/" + session.session + "/how", { object: goal.object, attribute: goal.attribute });
          body.replaceChildren(explanationNode(r.explanation));
        } catch (e) { failed(e); }
      });
      li.appendChild(details);
    }
    list.appendChild(li);
  }
  say(state.failure ? state.failure : "The consultation is over.");
  $("report-title").focus();
}

async function start(kb) {
  try {
    render(await call("POST", "/api/sessions", { kb }));
  } catch (e) { failed(e); }
}

async function answer(body) {
  body.question = session.question.id;
  try {
    render(await call("POST", "/api/sessions/" + session.session + "/answer", body));
  } catch (e) {
    if (e.status === 400) {
      $("answer-error").textContent = e.message;
      $("answer-error").hidden = false;
      $("value").focus();
    } else {
      failed(e);
    }
  }
}

async function explain(kind, box) {
  const button = $(kind + "-button");
  if (!$(box).hidden) {
    show(box, false);
    button.setAttribute("aria-expanded", "false");
    return;
  }
  try {
    const r = await call("POST", "/api/sessions/" + session.session + "/" + kind, { question: session.question.id });
    putExplanation(box, r.explanation);
    button.setAttribute("aria-expanded", "true");
  } catch (e) { failed(e); }
}

async function init() {
  $("start-form").addEventListener("submit", (e) => { e.preventDefault(); start($("kb").value); });
  $("answer-form").addEventListener("submit", (e) => {
    e.preventDefault();
    const value = $("value").value.trim();
    if (!value) {
      $("answer-error").textContent = "Type an answer or pick a choice, or press Unknown.";
      $("answer-error").hidden = false;
      $("value").focus();
      return;
    }
    const body = { value, relation: $("relation").value };
    if (!$("certainty-row").hidden) body.certainty = Number($("certainty").value);
    answer(body);
  });
  $("unknown-button").addEventListener("click", () => answer({ unknown: true }));
  $("why-button").addEventListener("click", () => explain("why", "why"));
  $("info-button").addEventListener("click", () => explain("info", "info"));
  $("again-button").addEventListener("click", async () => {
    const kb = session ? session.kb : $("kb").value;
    if (session) { try { await call("DELETE", "/api/sessions/" + session.session); } catch (e) { /* it may have ended */ } }
    forget();
    start(kb);
  });
  $("why-not-form").addEventListener("submit", async (e) => {
    e.preventDefault();
    try {
      const r = await call("POST", "/api/sessions/" + session.session + "/whynot", { attribute: $("why-not-attribute").value });
      putExplanation("why-not", r.explanation);
    } catch (err) { failed(err); }
  });
  try {
    const info = await call("GET", "/api");
    for (const name of info.knowledge_bases) {
      const o = document.createElement("option");
      o.value = name;
      o.textContent = name;
      $("kb").appendChild(o);
    }
  } catch (e) { failed(e); return; }
  const resume = /^#session=([0-9a-f]{32})$/.exec(location.hash);
  if (resume) {
    try { render(await call("GET", "/api/sessions/" + resume[1])); }
    catch (e) { alertText("That consultation has ended or expired. Start a new one."); forget(); }
  }
}

init();
